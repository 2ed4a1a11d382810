// One backup at a time for the whole interface, whoever asks: a second call
// while one runs joins it instead of starting another copy of the database.
import { invokeCommand } from "./invoke";
import type { BackupRecord } from "./records";

let running: Promise<BackupRecord> | null = null;

export function runBackupOnce(): Promise<BackupRecord> {
  if (running) return running;
  const request = invokeCommand("backup_create").then((record) => {
    window.dispatchEvent(new CustomEvent<BackupRecord>("backup:completed", { detail: record }));
    return record;
  });
  running = request;
  const clear = () => {
    if (running === request) running = null;
  };
  request.then(clear, clear);
  return request;
}

/** Sent after a restore replaced the database: whatever the shell read from it is read again. */
export const BACKUP_RESTORED_EVENT = "backup:restored";

export function announceRestore(): void {
  window.dispatchEvent(new Event(BACKUP_RESTORED_EVENT));
}
