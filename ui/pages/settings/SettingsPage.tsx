import { PageFrame } from "../PageFrame";
import { BackupListView } from "./backup/BackupListView";
import { BackupSettingsGroup } from "./backup/BackupSettingsGroup";
import { useBackupSettings } from "./backup/useBackupSettings";

export interface SettingsPageProps {
  onStoreNameChange: (name: string) => void;
}

export function SettingsPage(_props: SettingsPageProps) {
  const backup = useBackupSettings();
  // The full backup list takes the place of the whole page while open.
  if (backup.listOpen) return <BackupListView backup={backup} />;
  return (
    <PageFrame page="settings" title="Cài đặt cửa hàng">
      <BackupSettingsGroup backup={backup} />
    </PageFrame>
  );
}
