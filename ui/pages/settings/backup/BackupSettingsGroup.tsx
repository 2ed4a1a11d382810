import { DatabaseBackup, History, ListChecks, ShieldAlert, ShieldCheck, ShieldQuestion } from "lucide-react";
import { formatDateTime } from "../../common/format";
import { Toast } from "../../../shell/dialog/Notices";
import type { BackupSettings } from "./useBackupSettings";
import "../../endOfDay.css";
import "./backup.css";

/** The Settings page's group "Sao lưu dữ liệu", inside the page's content area. */
export function BackupSettingsGroup({ backup }: { backup: BackupSettings }) {
  const latest = backup.latest;
  const tone = !latest ? "none" : latest.status === "success" ? "success" : "failed";
  const Icon = tone === "success" ? ShieldCheck : tone === "failed" ? ShieldAlert : ShieldQuestion;
  const title =
    tone === "success" ? `Đã sao lưu ${formatDateTime(latest!.createdAt)}` : tone === "failed" ? "Lần sao lưu gần nhất thất bại" : "Chưa có bản sao lưu";
  const detail =
    latest?.status === "failed"
      ? latest.errorMessage
      : latest?.location || "Hãy tạo bản sao lưu đầu tiên để bảo vệ dữ liệu cửa hàng.";
  return (
    <section id="settings-backup" className="backup-group" aria-label="Sao lưu dữ liệu" data-testid="backup-settings-group">
      <header className="backup-group-head">
        <h3>Sao lưu dữ liệu</h3>
        <p>Chỉ tạo bản sao lưu khi bạn nhấn Sao lưu ngay; ứng dụng không tự sao lưu.</p>
      </header>
      <div className={`backup-state backup-state--${tone}`} data-tone={tone}>
        <Icon size={28} aria-hidden="true" />
        <div>
          <span className="eod-eyebrow">TÌNH TRẠNG AN TOÀN DỮ LIỆU</span>
          <strong className="backup-state-title">{title}</strong>
          <small className="backup-state-detail">{detail}</small>
        </div>
      </div>
      <div className="backup-big-buttons">
        <button type="button" className="backup-big-button" disabled={backup.busy} onClick={() => void backup.backupNow()}>
          <DatabaseBackup size={22} aria-hidden="true" />
          <span>
            <strong>{backup.busy ? "Đang sao lưu..." : "Sao lưu ngay"}</strong>
            <small>Tạo một bản sao dữ liệu tại thư mục do ứng dụng quản lý.</small>
          </span>
        </button>
        <button type="button" className="backup-big-button" onClick={backup.openList}>
          <ListChecks size={22} aria-hidden="true" />
          <span>
            <strong>Xem danh sách bản sao lưu</strong>
            <small>Kiểm tra lịch sử, lỗi và chọn bản để phục hồi.</small>
          </span>
        </button>
      </div>
      <div className="backup-notice">
        <History size={20} aria-hidden="true" />
        <div>
          <strong>Phục hồi sẽ thay thế dữ liệu hiện tại</strong>
          <p>Trước khi phục hồi, ứng dụng tự tạo thêm một bản an toàn của dữ liệu hiện tại. Bạn luôn phải xác nhận lại thao tác.</p>
        </div>
        <button type="button" className="eod-button" onClick={backup.openList}>
          Chọn bản phục hồi
        </button>
      </div>
      {!backup.listOpen && backup.error && <p className="eod-error" role="alert">{backup.error}</p>}
      {!backup.listOpen && backup.toast && <Toast text={backup.toast} onClose={() => backup.setToast("")} />}
    </section>
  );
}
