import { AlertTriangle, ArrowLeft, CheckCircle2, FolderOpen, RotateCcw } from "lucide-react";
import { useShortcuts } from "../../../shell/shortcuts/ShortcutProvider";
import { formatDateTime } from "../../common/format";
import { ErrorAlert, Toast } from "../../../shell/dialog/Notices";
import { STATUS_FILTERS, filterBackups, settingsOperationLabel, successCount, type StatusFilter } from "./backupList";
import { RestoreBackupDialog } from "./RestoreBackupDialog";
import type { BackupSettings } from "./useBackupSettings";
import "../../endOfDay.css";
import "./backup.css";

/** The full backup list: it takes the place of the whole Settings page while open. */
export function BackupListView({ backup }: { backup: BackupSettings }) {
  const rows = filterBackups(backup.backups, backup.statusFilter, backup.search);
  useShortcuts([
    {
      id: "settings-backup-list-back",
      keys: "Esc",
      label: "Quay lại Cài đặt / đóng hộp thoại",
      section: "Cài đặt",
      enabled: !backup.busy,
      allowInEditable: true,
      allowInDialog: true,
      priority: 160,
      handler: () => (backup.target ? backup.closeRestore() : backup.closeList()),
    },
  ]);
  return (
    <section className="backup-list-view" aria-label="Danh sách bản sao lưu" data-testid="backup-list-view">
      <header className="backup-list-head">
        <button type="button" className="eod-button" onClick={backup.closeList}>
          <ArrowLeft size={16} aria-hidden="true" /> Quay lại Cài đặt
        </button>
        <div className="backup-list-title">
          <h2>Danh sách bản sao lưu</h2>
          <small>Các bản sao lưu chỉ được tạo khi bạn yêu cầu.</small>
        </div>
        <button type="button" className="eod-button eod-button--primary" disabled={backup.busy} onClick={() => void backup.backupNow()}>
          {backup.busy ? "Đang sao lưu..." : "Sao lưu ngay"}
        </button>
      </header>

      <div className="backup-list-filters">
        <label className="eod-field">
          <span>Trạng thái</span>
          <select value={backup.statusFilter} onChange={(event) => backup.setStatusFilter(event.target.value as StatusFilter)}>
            {STATUS_FILTERS.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <label className="eod-field backup-list-search">
          <span>Tìm theo vị trí</span>
          <input type="search" placeholder="Nhập vị trí hoặc tên tệp" value={backup.search} onChange={(event) => backup.setSearch(event.target.value)} />
        </label>
        <strong className="backup-list-count" data-testid="backup-success-count">
          {successCount(backup.backups)} bản thành công
        </strong>
      </div>

      {backup.error && !backup.target && <ErrorAlert text={backup.error} onClose={() => backup.setError("")} />}

      <div className="backup-table-scroll">
        <table className="backup-table">
          <thead>
            <tr>
              <th scope="col">Thời gian</th>
              <th scope="col">Loại</th>
              <th scope="col">Vị trí</th>
              <th scope="col">Trạng thái</th>
              <th scope="col">Thao tác</th>
            </tr>
          </thead>
          <tbody>
            {rows.length === 0 ? (
              <tr>
                <td colSpan={5} className="backup-table-empty">
                  <strong>Không có bản sao lưu phù hợp</strong>
                  <small>Thử thay đổi bộ lọc hoặc tạo bản sao lưu mới.</small>
                </td>
              </tr>
            ) : (
              rows.map((row) => (
                <tr key={row.id} data-backup-id={row.id}>
                  <td>
                    <strong>{formatDateTime(row.createdAt)}</strong>
                    <small>{row.fileName}</small>
                  </td>
                  <td>{settingsOperationLabel(row.operation)}</td>
                  <td className="backup-table-location" title={row.location}>
                    {row.location}
                  </td>
                  <td>
                    {row.status === "success" ? (
                      <span className="backup-ok">
                        <CheckCircle2 size={16} aria-hidden="true" /> Thành công
                      </span>
                    ) : (
                      <>
                        <span className="backup-failed">
                          <AlertTriangle size={16} aria-hidden="true" /> Thất bại
                        </span>
                        <small>{row.errorMessage || "Không tạo được bản sao lưu"}</small>
                      </>
                    )}
                  </td>
                  <td className="backup-table-actions">
                    {row.status === "success" ? (
                      <span>
                        <button type="button" className="eod-button eod-button--small" title="Mở File Explorer chứa bản sao lưu" onClick={() => void backup.reveal(row)}>
                          <FolderOpen size={14} aria-hidden="true" /> Mở thư mục
                        </button>
                        {row.operation !== "restore" && (
                          <button type="button" className="eod-button eod-button--small" onClick={() => backup.chooseTarget(row)}>
                            <RotateCcw size={14} aria-hidden="true" /> Phục hồi
                          </button>
                        )}
                      </span>
                    ) : (
                      "—"
                    )}
                  </td>
                </tr>
              ))
            )}
          </tbody>
        </table>
      </div>

      {backup.toast && <Toast text={backup.toast} onClose={() => backup.setToast("")} />}
      {backup.target && (
        <RestoreBackupDialog
          record={backup.target}
          confirmed={backup.confirmed}
          saving={backup.busy}
          error={backup.error}
          onConfirmed={backup.setConfirmed}
          onClose={backup.closeRestore}
          onSubmit={() => void backup.restore()}
        />
      )}
    </section>
  );
}
