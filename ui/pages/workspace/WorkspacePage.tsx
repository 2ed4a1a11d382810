import type { PageId } from "../../shell/records";
import { PageFrame } from "../PageFrame";

export interface WorkspacePageProps {
  onNavigate: (id: PageId) => void;
  onOpenHelp: () => void;
  onOpenUpdateSettings: () => void;
  onOpenBackupSettings: () => void;
  onOpenBackupFolder: () => void;
}

export function WorkspacePage(_props: WorkspacePageProps) {
  return <PageFrame page="workspace" title="Bàn làm việc" />;
}
