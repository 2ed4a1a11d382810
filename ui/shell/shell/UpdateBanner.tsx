import { Check, RefreshCw } from "lucide-react";
import type { UpdateFlowState } from "../update/updateStore";

interface Props {
  update: UpdateFlowState;
  onOpenUpdateSettings: () => void;
  onScheduleUpdate: () => void;
}

export function UpdateBanner({ update, onOpenUpdateSettings, onScheduleUpdate }: Props) {
  const ready = update.phase === "ready";
  const downloading = update.phase === "downloading";
  return (
    <aside className="software-update-banner" role="status">
      <span className="software-update-banner-icon" aria-hidden="true">
        <RefreshCw size={20} />
      </span>
      <div className="software-update-banner-text">
        <strong>
          {ready ? `Phiên bản ${update.targetVersion} đã sẵn sàng` : `Có phiên bản mới ${update.targetVersion}`}
        </strong>
        <small>
          {downloading
            ? "Đang tải ở nền; bạn vẫn có thể tiếp tục bán hàng."
            : "Bản cập nhật sẽ chỉ cài sau khi sao lưu dữ liệu."}
        </small>
      </div>
      <button type="button" onClick={onOpenUpdateSettings}>
        Xem chi tiết
      </button>
      {!update.scheduledOnExit && !downloading && (
        <button type="button" className="primary" onClick={onScheduleUpdate}>
          Cập nhật khi đóng
        </button>
      )}
      {update.scheduledOnExit && (
        <span className="software-update-badge">
          <Check size={15} aria-hidden="true" /> Đã lên lịch
        </span>
      )}
    </aside>
  );
}
