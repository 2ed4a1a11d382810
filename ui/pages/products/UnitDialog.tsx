import { useEffect, useRef } from "react";
import { Dialog } from "../../shell/dialog/Dialog";

interface Props {
  text: string;
  saving: boolean;
  onTextChange: (text: string) => void;
  onSubmit: () => void;
  onClose: () => void;
}

export function UnitDialog({ text, saving, onTextChange, onSubmit, onClose }: Props) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => field.current?.focus(), []);
  return (
    <Dialog layout="ruled" title="Thêm đơn vị tính" onClose={onClose} onBackdrop={onClose} className="product-dialog unit-dialog">
      <form
        className="dialog-body"
        onSubmit={(event) => {
          event.preventDefault();
          onSubmit();
        }}
      >
        <label className="product-field" htmlFor="new-unit">
          <span>Tên đơn vị</span>
          <input id="new-unit" ref={field} value={text} placeholder="Ví dụ: Khay" autoComplete="off" onChange={(event) => onTextChange(event.target.value)} />
        </label>
        <div className="dialog-actions">
          <button type="button" onClick={onClose}>
            Hủy
          </button>
          <button type="submit" className="primary" disabled={saving}>
            {saving ? "Đang thêm..." : "Thêm đơn vị"}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
