import { CircleHelp, CloudUpload, Phone, RefreshCw, Search } from "lucide-react";
import { ShortcutKey } from "../shortcuts/ShortcutKey";
import type { PageId } from "../records";
import type { UpdateFlowState } from "../update/updateStore";
import { PAGE_REGISTRY } from "./pageRegistry";
import { updateIndicationShown } from "./updateIndication";

interface Props {
  current: PageId;
  update: UpdateFlowState;
  onOpenUpdateSettings: () => void;
  onOpenBackupSettings: () => void;
  onOpenHelp: () => void;
}

function chipText(update: UpdateFlowState): string {
  if (update.phase === "ready") return `Sẵn sàng cài v${update.targetVersion}`;
  if (update.phase === "downloading") return `Đang tải v${update.targetVersion}`;
  return `Có bản mới v${update.targetVersion}`;
}

function SearchArea({ current }: { current: PageId }) {
  const box = PAGE_REGISTRY[current].search;
  if (box.kind === "button") {
    return (
      <button
        type="button"
        className="search-box global-search"
        onClick={() => document.getElementById(box.targetId)?.focus()}
      >
        <Search size={18} aria-hidden="true" />
        <span className="global-search-text">{box.text}</span>
        <ShortcutKey shortcut="F2" />
      </button>
    );
  }
  return (
    <div className="search-box global-search" role="status" aria-label={box.label}>
      <Search size={18} aria-hidden="true" />
      <span className="global-search-text">{box.text}</span>
      {box.keyLabel && <ShortcutKey shortcut={box.keyLabel} />}
    </div>
  );
}

export function Topbar({ current, update, onOpenUpdateSettings, onOpenBackupSettings, onOpenHelp }: Props) {
  const page = PAGE_REGISTRY[current];
  const text = chipText(update);
  return (
    <header className="topbar">
      <div className="page-heading">
        <h1>{page.title}</h1>
        <p>{page.subtitle}</p>
      </div>
      <SearchArea current={current} />
      <div className="topbar-actions">
        {updateIndicationShown(update) && (
          <button
            type="button"
            className={`software-update-chip ${update.phase}`}
            title={text}
            aria-label={`${text}. Mở cập nhật phần mềm.`}
            onClick={onOpenUpdateSettings}
          >
            <RefreshCw size={17} aria-hidden="true" />
            <span className="software-update-chip-text">{text}</span>
            <span className="software-update-dot" aria-hidden="true" />
          </button>
        )}
        <button type="button" title="Mở mục sao lưu dữ liệu" onClick={onOpenBackupSettings}>
          <CloudUpload size={18} aria-hidden="true" />
          <span>Sao lưu</span>
        </button>
        <button type="button" title="Gọi hỗ trợ">
          <Phone size={18} aria-hidden="true" />
          <span>Gọi hỗ trợ</span>
        </button>
        <button type="button" title="Mở hướng dẫn" onClick={onOpenHelp}>
          <CircleHelp size={18} aria-hidden="true" />
          <span>Hướng dẫn</span>
          <ShortcutKey shortcut="F1" />
        </button>
      </div>
    </header>
  );
}
