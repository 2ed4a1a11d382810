// The update flow's rules that need no program: the single running
// operation, the download's progress and the automatic check's quiet period.

/** One operation at a time: a call while one runs joins it instead of starting another. */
export function singleFlight() {
  let running: Promise<void> | null = null;
  return {
    run(operation: () => Promise<void>): Promise<void> {
      if (running) return running;
      const current = operation().finally(() => {
        if (running === current) running = null;
      });
      running = current;
      return current;
    },
    get busy() {
      return running !== null;
    },
    reset() {
      running = null;
    },
  };
}

export interface DownloadCounts {
  downloadedBytes: number;
  totalBytes: number;
}

/** What the shell's updater sends while it downloads. */
export type DownloadEvent =
  | { event: "Started"; data?: { contentLength?: number | null } }
  | { event: "Progress"; data?: { chunkLength?: number } }
  | { event: "Finished"; data?: unknown };

/** The counts after one download event; anything unknown leaves them as they are. */
export function applyDownloadEvent(counts: DownloadCounts, message: unknown): DownloadCounts {
  if (typeof message !== "object" || message === null) return counts;
  const { event, data } = message as { event?: unknown; data?: Record<string, unknown> | null };
  if (event === "Started") {
    const length = data?.contentLength;
    return { downloadedBytes: 0, totalBytes: typeof length === "number" && length > 0 ? length : 0 };
  }
  if (event === "Progress") {
    const chunk = data?.chunkLength;
    if (typeof chunk !== "number" || !(chunk > 0)) return counts;
    return { ...counts, downloadedBytes: counts.downloadedBytes + chunk };
  }
  return counts;
}

/** The whole percentage shown by the progress bar: 0 while the size is unknown, never above 100. */
export function downloadPercent(downloadedBytes: number, totalBytes: number): number {
  if (!(totalBytes > 0)) return 0;
  return Math.min(100, Math.max(0, Math.round((downloadedBytes / totalBytes) * 100)));
}

export const QUIET_PERIOD_MS = 86_400_000;

/** Whether the automatic check runs: not within 24 hours of a check that found the program up to date. */
export function autoCheckDue(lastCheckResult: string | null, lastCheckAt: number, now: number): boolean {
  return !(lastCheckResult === "up_to_date" && now - lastCheckAt < QUIET_PERIOD_MS);
}
