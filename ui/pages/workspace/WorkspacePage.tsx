// The Workspace page: the first steps (each opens a main page) and the shop's
// status. useWorkspaceStatus reads the settings, the newest backup row, the
// version and the online flag; statusRows.ts (with its Vitest table) turns
// them and the update phase into the five status rows.
import type { KeyboardEvent } from "react";
import {
  BookOpen,
  ClipboardList,
  DatabaseBackup,
  FolderOpen,
  LifeBuoy,
  Mail,
  MessageCircle,
  PackagePlus,
  Phone,
  RefreshCw,
  ShoppingCart,
  Bug,
  Sunset,
  Users,
  WifiOff,
  type LucideIcon,
} from "lucide-react";
import type { PageId } from "../../shell/records";
import { useUpdateFlow } from "../../shell/update/updateStore";
import { statusRows } from "./statusRows";
import { useWorkspaceStatus } from "./useWorkspaceStatus";
import "../endOfDay.css";
import "./workspace.css";

export interface WorkspacePageProps {
  onNavigate: (id: PageId) => void;
  onOpenHelp: () => void;
  onOpenUpdateSettings: () => void;
  onOpenBackupSettings: () => void;
  onOpenBackupFolder: () => void;
}

const STEPS: readonly { title: string; text: string; action: string; target: PageId; icon: LucideIcon }[] = [
  { title: "Mở màn hình bán hàng", text: "Chọn một thao tác chính để bắt đầu phiên làm việc.", action: "Mở", target: "sales", icon: ShoppingCart },
  { title: "Thêm hàng hóa", text: "Nhập tên, giá và đơn vị cho sản phẩm mới.", action: "Mở", target: "products", icon: ClipboardList },
  { title: "Nhập hàng", text: "Ghi nhận hàng về kho và cập nhật số lượng.", action: "Thực hiện", target: "purchases", icon: PackagePlus },
  { title: "Theo dõi sổ nợ", text: "Ghi lại khoản công nợ và lịch sử thanh toán.", action: "Đi tới", target: "debts", icon: Users },
  { title: "Xem cuối ngày", text: "Rà soát doanh thu, tồn kho và sao lưu dữ liệu.", action: "Xem ngay", target: "today", icon: Sunset },
];

const SUPPORT: readonly { label: string; icon: LucideIcon }[] = [
  { label: "Chat Zalo", icon: MessageCircle },
  { label: "Gọi hỗ trợ", icon: Phone },
  { label: "Gửi email", icon: Mail },
  { label: "Gửi báo lỗi", icon: Bug },
];

export function WorkspacePage({ onNavigate, onOpenHelp, onOpenUpdateSettings, onOpenBackupSettings, onOpenBackupFolder }: WorkspacePageProps) {
  const { online, version, settings, latestBackup } = useWorkspaceStatus();
  const update = useUpdateFlow();
  const rows = statusRows({ version, phase: update.phase, targetVersion: update.targetVersion, online, settings, latestBackup });

  const onStepKey = (event: KeyboardEvent<HTMLElement>, target: PageId) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    event.preventDefault();
    onNavigate(target);
  };

  return (
    <div className="workspace-page">
      <div className="workspace-main">
        <section className="eod-panel workspace-welcome">
          <span className="workspace-tag">Bàn làm việc</span>
          <h2>VELM Compact đã sẵn sàng</h2>
          <p>Bạn có thể bắt đầu bán hàng ngay, xem quy trình sử dụng nhanh và truy cập các tác vụ chính từ một nơi duy nhất.</p>
          <div className="workspace-actions">
            <button type="button" className="eod-button eod-button--primary" onClick={() => onNavigate("sales")}>
              <ShoppingCart size={16} aria-hidden="true" /> Bắt đầu bán hàng
            </button>
            <button type="button" className="eod-button" onClick={onOpenHelp}>
              <BookOpen size={16} aria-hidden="true" /> Xem hướng dẫn nhanh
            </button>
          </div>
          <small className="workspace-offline-note">
            <WifiOff size={14} aria-hidden="true" /> Dùng được ngay cả khi không có Internet
          </small>
        </section>

        <section className="eod-panel" aria-label="Quy trình sử dụng hằng ngày">
          <header className="eod-panel-head">
            <div>
              <span className="eod-eyebrow">Quy trình sử dụng hằng ngày</span>
              <h3>Thiết lập thói quen thao tác nhanh</h3>
            </div>
            <span className="workspace-badge">5 bước chính</span>
          </header>
          <ol className="workspace-steps">
            {STEPS.map((step, index) => (
              <li
                key={step.target}
                className="workspace-step"
                tabIndex={0}
                role="button"
                aria-label={`${step.title}: ${step.action}`}
                onClick={() => onNavigate(step.target)}
                onKeyDown={(event) => onStepKey(event, step.target)}
              >
                <span className="workspace-step-number">{index + 1}</span>
                <step.icon size={20} aria-hidden="true" />
                <span className="workspace-step-text">
                  <strong>{step.title}</strong>
                  <small>{step.text}</small>
                </span>
                <span className="workspace-step-action">{step.action}</span>
              </li>
            ))}
          </ol>
        </section>

        <section className="eod-panel" aria-label="Thao tác nhanh">
          <header className="eod-panel-head">
            <div>
              <span className="eod-eyebrow">Thao tác nhanh</span>
              <h3>Lối tắt cho công việc thường ngày</h3>
            </div>
          </header>
          <div className="workspace-quick">
            <button type="button" className="eod-button" onClick={() => onNavigate("sales")}>
              <ShoppingCart size={18} aria-hidden="true" /> Bán hàng
            </button>
            <button type="button" className="eod-button" onClick={() => onNavigate("products")}>
              <ClipboardList size={18} aria-hidden="true" /> Thêm hàng hóa
            </button>
            <button type="button" className="eod-button" onClick={() => onNavigate("purchases")}>
              <PackagePlus size={18} aria-hidden="true" /> Nhập hàng
            </button>
            <button type="button" className="eod-button" onClick={onOpenBackupSettings}>
              <DatabaseBackup size={18} aria-hidden="true" /> Sao lưu ngay
            </button>
          </div>
        </section>
      </div>

      <aside className="workspace-side">
        <section className="eod-panel" aria-label="Tình trạng phần mềm">
          <header className="eod-panel-head">
            <div>
              <span className="eod-eyebrow">Tình trạng phần mềm</span>
              <h3>Hệ thống đang sẵn sàng</h3>
            </div>
            <span className={online ? "workspace-live" : "workspace-live workspace-live--off"}>{online ? "Hoạt động" : "Ngoại tuyến"}</span>
          </header>
          <ul className="workspace-status" data-testid="workspace-status">
            {rows.map((row) => (
              <li key={row.label} className={`workspace-status-row workspace-status-row--${row.tone}`} data-tone={row.tone}>
                <span className="workspace-status-label">{row.label}</span>
                <span className="workspace-status-value">
                  {row.value} · {row.note}
                </span>
              </li>
            ))}
          </ul>
          <p className="workspace-tip">
            Gợi ý: Giữ giao diện đơn giản, nhất quán và dễ nhìn sẽ giúp người lớn tuổi thao tác nhanh hơn, hạn chế sai sót và tăng hiệu quả bán hàng.
          </p>
          <button type="button" className="eod-button" onClick={onOpenHelp}>
            <BookOpen size={16} aria-hidden="true" /> Xem hướng dẫn
          </button>
        </section>

        <section className="eod-panel" aria-label="Cần trợ giúp?">
          <header className="eod-panel-head">
            <div>
              <span className="eod-eyebrow">Cần trợ giúp?</span>
              <h3>Khi gặp sự cố, hãy chọn một cách liên hệ bên dưới.</h3>
            </div>
            <LifeBuoy size={20} aria-hidden="true" />
          </header>
          <p className="eod-muted">Các kênh hỗ trợ được sắp xếp sẵn để người dùng có thể thao tác nhanh hơn khi gặp tình huống cần hỗ trợ.</p>
          <div className="workspace-support">
            {SUPPORT.map((item) => (
              <button key={item.label} type="button" className="eod-button" onClick={onOpenHelp}>
                <item.icon size={16} aria-hidden="true" /> {item.label}
              </button>
            ))}
          </div>
        </section>

        <section className="eod-panel" aria-label="Thông tin ứng dụng">
          <span className="eod-eyebrow">Thông tin ứng dụng</span>
          <dl className="workspace-about">
            <div>
              <dt>Tên phần mềm</dt>
              <dd>VELM Compact</dd>
            </div>
            <div>
              <dt>Phiên bản</dt>
              <dd>{version}</dd>
            </div>
            <div>
              <dt>Lưu trữ</dt>
              <dd>Trên máy này</dd>
            </div>
          </dl>
          <div className="workspace-brand" aria-label="VELM Compact">
            <span className="workspace-brand-mark" aria-hidden="true">V</span>
            <span>
              <strong>VELM</strong>
              <small>Compact</small>
            </span>
          </div>
          <div className="workspace-actions">
            <button type="button" className="eod-button" onClick={onOpenUpdateSettings}>
              <RefreshCw size={16} aria-hidden="true" /> Xem cập nhật
            </button>
            <button type="button" className="eod-button" onClick={onOpenBackupFolder}>
              <FolderOpen size={16} aria-hidden="true" /> Mở thư mục sao lưu
            </button>
          </div>
        </section>
      </aside>
    </div>
  );
}
