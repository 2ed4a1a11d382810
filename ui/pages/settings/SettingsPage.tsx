import { PageFrame } from "../PageFrame";

export interface SettingsPageProps {
  onStoreNameChange: (name: string) => void;
}

export function SettingsPage(_props: SettingsPageProps) {
  return <PageFrame page="settings" title="Cài đặt cửa hàng" />;
}
