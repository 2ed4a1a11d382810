// The update group of the Settings page: the update store's state and its
// actions. All the work is the store's.
import { useEffect } from "react";
import { AlertTriangle, CheckCircle2, Info, RefreshCw, ShieldCheck } from "lucide-react";
import {
  cancelScheduledUpdate,
  checkForUpdate,
  downloadUpdate,
  initUpdateFlow,
  installUpdate,
  scheduleUpdateOnClose,
  updatePhaseLabel,
  useUpdateFlow,
  type UpdatePhase,
} from "../../shell/update/updateStore";
import { downloadPercent } from "../../shell/update/updateRules";

const RUNNING: readonly UpdatePhase[] = ["checking", "downloading", "preparing", "installing"];
const LEVEL_CAPTIONS = { required: "CẬP NHẬT CẦN THIẾT", recommended: "NÊN CẬP NHẬT", normal: "PHIÊN BẢN MỚI" } as const;

function formatDateTimeVi(ms: number): string {
  return new Intl.DateTimeFormat("vi-VN", { dateStyle: "short", timeStyle: "short" }).format(new Date(ms));
}

function formatReleaseDate(text: string): string {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? text : new Intl.DateTimeFormat("vi-VN", { dateStyle: "short" }).format(date);
}

export function UpdatePanel() {
  const update = useUpdateFlow();
  const running = RUNNING.includes(update.phase);
  const percent = downloadPercent(update.downloadedBytes, update.totalBytes);

  useEffect(() => {
    if (update.phase === "idle") void initUpdateFlow();
    // Only when the panel is first shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const StatusIcon = update.phase === "error" ? AlertTriangle : update.phase === "up_to_date" ? CheckCircle2 : ShieldCheck;
  const lastJournal = update.runtime?.journal;
  return (
    <section className="update-panel" aria-label="Cập nhật phần mềm" data-testid="update-panel">
      <header className="settings-group-head">
        <span className="settings-group-icon" aria-hidden="true">
          <RefreshCw size={22} />
        </span>
        <div>
          <h3>Cập nhật phần mềm</h3>
          <p>Bản cập nhật được kiểm tra chữ ký và chỉ cài sau khi sao lưu dữ liệu.</p>
        </div>
      </header>

      <div className={`update-status update-status--${update.phase}`} data-phase={update.phase}>
        <StatusIcon size={26} aria-hidden="true" />
        <div className="update-status-text">
          <span className="eod-eyebrow">TRẠNG THÁI CẬP NHẬT</span>
          <strong data-testid="update-phase-label">{updatePhaseLabel(update.phase)}</strong>
          <small>
            Phiên bản hiện tại <b data-testid="update-current-version">{update.currentVersion}</b>
            {update.runtime && (
              <>
                {" · Dữ liệu "}
                <b>{update.runtime.schemaVersion}</b>
              </>
            )}
          </small>
          {update.lastCheckedAt > 0 && <small>Kiểm tra lần cuối {formatDateTimeVi(update.lastCheckedAt)}</small>}
        </div>
        <button type="button" className="eod-button" disabled={running} onClick={() => void checkForUpdate(true)}>
          Kiểm tra cập nhật
        </button>
      </div>

      {update.targetVersion !== "" && (
        <div className="update-release" data-testid="update-release">
          <span className="eod-eyebrow">{LEVEL_CAPTIONS[update.updateLevel]}</span>
          <strong className="update-release-version">{update.targetVersion}</strong>
          {update.releaseDate !== "" && <small>{formatReleaseDate(update.releaseDate)}</small>}
          <p className="update-release-notes">{update.releaseNotes}</p>
          {update.phase === "downloading" && (
            <div className="update-progress">
              <div
                className="update-progress-bar"
                role="progressbar"
                aria-label={`Đã tải ${percent}%`}
                aria-valuemin={0}
                aria-valuemax={100}
                aria-valuenow={percent}
              >
                <span style={{ width: `${percent}%` }} />
              </div>
              <small data-testid="update-progress-text">{update.totalBytes > 0 ? `${percent}%` : "Đang nhận dữ liệu..."}</small>
            </div>
          )}
          {update.phase === "available" && (
            <div className="update-actions">
              <button type="button" className="eod-button" disabled={running} onClick={() => void downloadUpdate(false)}>
                Tải bản cập nhật
              </button>
              <button type="button" className="eod-button eod-button--primary" disabled={running} onClick={() => void scheduleUpdateOnClose()}>
                Cập nhật khi đóng
              </button>
            </div>
          )}
          {update.phase === "ready" && (
            <div className="update-actions">
              <button type="button" className="eod-button eod-button--primary" disabled={running} onClick={() => void installUpdate().catch(() => undefined)}>
                Cập nhật và mở lại
              </button>
              {update.scheduledOnExit ? (
                <button type="button" className="eod-button" onClick={cancelScheduledUpdate}>
                  Bỏ lịch cập nhật khi đóng
                </button>
              ) : (
                <button type="button" className="eod-button" onClick={() => void scheduleUpdateOnClose()}>
                  Cập nhật khi đóng
                </button>
              )}
            </div>
          )}
          {update.scheduledOnExit && <p className="update-scheduled-note">Bản này sẽ được cài khi bạn xác nhận đóng ứng dụng.</p>}
        </div>
      )}

      {update.error !== "" && (
        <div className="error-banner" role="alert" data-testid="update-error">
          <AlertTriangle size={18} aria-hidden="true" />
          <span>{update.error}</span>
        </div>
      )}

      {lastJournal?.phase === "successful" && (
        <div className="settings-note">
          <CheckCircle2 size={18} aria-hidden="true" />
          <div>
            <strong>Lần cập nhật gần nhất đã hoàn tất</strong>
            <small>
              {lastJournal.sourceVersion} → {lastJournal.targetVersion}; dữ liệu đã được kiểm tra sau khi mở lại.
            </small>
          </div>
        </div>
      )}

      <div className="settings-note">
        <Info size={18} aria-hidden="true" />
        <div>
          <strong>Không làm gián đoạn bán hàng</strong>
          <small>Mất mạng hoặc máy chủ cập nhật lỗi không ảnh hưởng dữ liệu và không chặn mở ứng dụng.</small>
        </div>
      </div>
    </section>
  );
}
