// The page's one update store: where the software update stands, with
// subscribers. The shell, the Settings page and the Workspace page read it.
// Check, download and install run one at a time through `runExclusive`.
import { useSyncExternalStore } from "react";
import { invokeCommand, isDesktopShell } from "../invoke";
import type { UpdateHandle, UpdateRuntimeInfo } from "../records";
import { flushOpenOrders } from "../openOrderFlush";
import { applyDownloadEvent, autoCheckDue, singleFlight, type DownloadCounts } from "./updateRules";

export type UpdatePhase =
  | "idle" | "unsupported" | "checking" | "up_to_date" | "available"
  | "downloading" | "ready" | "preparing" | "installing" | "error";

export interface UpdateFlowState {
  phase: UpdatePhase;
  currentVersion: string;
  targetVersion: string;
  releaseDate: string;
  releaseNotes: string;
  downloadedBytes: number;
  totalBytes: number;
  error: string;
  scheduledOnExit: boolean;
  runtime: UpdateRuntimeInfo | null;
  updateLevel: "required" | "recommended" | "normal";
  lastCheckedAt: number;
  lastCheckResult: "never" | "up_to_date" | "available" | "failed";
}

export const STORAGE_KEYS = {
  lastCheck: "velm.update.last-check",
  lastCheckResult: "velm.update.last-check-result",
  scheduledVersion: "velm.update.scheduled-version",
} as const;

const DEFAULT_NOTES = "Cải thiện độ ổn định và an toàn của ứng dụng.";
const CHECK_TIMEOUT_MS = 12_000;
const DOWNLOAD_TIMEOUT_MS = 120_000;
/** The window event that carries the shell's messages for a channel number the page chose. */
const SHELL_CHANNEL_EVENT = "velm:shell-channel";

const initialState: UpdateFlowState = {
  phase: "idle",
  currentVersion: __VELM_VERSION__,
  targetVersion: "",
  releaseDate: "",
  releaseNotes: "",
  downloadedBytes: 0,
  totalBytes: 0,
  error: "",
  scheduledOnExit: false,
  runtime: null,
  updateLevel: "normal",
  lastCheckedAt: 0,
  lastCheckResult: "never",
};

let state: UpdateFlowState = initialState;
let handle: UpdateHandle | null = null;
/** The downloaded package of the kept handle, as the shell numbered it. */
let bytesRid: number | null = null;
let nextChannel = 1;
const operation = singleFlight();
const subscribers = new Set<() => void>();

function setState(change: Partial<UpdateFlowState>) {
  state = { ...state, ...change };
  for (const notify of subscribers) notify();
}

export function getUpdateState(): UpdateFlowState {
  return state;
}

function subscribe(notify: () => void) {
  subscribers.add(notify);
  return () => {
    subscribers.delete(notify);
  };
}

export function useUpdateFlow(): UpdateFlowState {
  return useSyncExternalStore(subscribe, getUpdateState, getUpdateState);
}

function storageGet(key: string): string | null {
  try {
    return window.localStorage.getItem(key);
  } catch {
    return null;
  }
}

function storageSet(key: string, value: string) {
  try {
    window.localStorage.setItem(key, value);
  } catch {
    // Storage refused: the state in memory still holds.
  }
}

function storageRemove(key: string) {
  try {
    window.localStorage.removeItem(key);
  } catch {
    // As above.
  }
}

const PHASE_LABELS: Record<UpdatePhase, string> = {
  idle: "Sẵn sàng kiểm tra",
  unsupported: "Chỉ khả dụng trong ứng dụng desktop",
  checking: "Đang kiểm tra...",
  up_to_date: "Bạn đang dùng phiên bản mới nhất",
  available: "Có phiên bản mới",
  downloading: "Đang tải bản cập nhật...",
  ready: "Đã tải xong, sẵn sàng cài",
  preparing: "Đang sao lưu và kiểm tra dữ liệu...",
  installing: "Đang cài bản cập nhật...",
  error: "Chưa thể cập nhật",
};

export function updatePhaseLabel(phase: UpdatePhase): string {
  return PHASE_LABELS[phase];
}

function failureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message;
  if (typeof failure === "string") return failure;
  if (typeof failure === "object" && failure !== null && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string") return message;
  }
  return "";
}

export function describeUpdateError(failure: unknown): string {
  const text = failureText(failure);
  const lower = text.toLowerCase();
  if (lower.includes("endpoint") || lower.includes("pubkey") || lower.includes("public key")) {
    return "Bản cài này chưa được cấu hình máy chủ cập nhật.";
  }
  if (lower.includes("network") || lower.includes("connect") || lower.includes("timed out")) {
    return "Không thể kết nối máy chủ cập nhật. Bạn vẫn có thể dùng ứng dụng bình thường.";
  }
  if (lower.includes("signature")) return "Bản cập nhật không vượt qua kiểm tra chữ ký và đã bị từ chối.";
  return text === "" ? "Không thể xử lý cập nhật. Vui lòng thử lại." : text;
}

/** One of check, download and install at a time; a call meanwhile joins the running one. */
function runExclusive(run: () => Promise<void>): Promise<void> {
  return operation.run(run);
}

/** Listens to one download's channel; answers its number and the way to stop listening. */
function listenToChannel(onMessage: (message: unknown) => void): { channel: number; stop: () => void } {
  const channel = nextChannel++;
  const listener = (event: Event) => {
    const detail = (event as CustomEvent<{ id?: unknown; message?: unknown }>).detail;
    if (detail && detail.id === channel) onMessage(detail.message);
  };
  window.addEventListener(SHELL_CHANNEL_EVENT, listener);
  return { channel, stop: () => window.removeEventListener(SHELL_CHANNEL_EVENT, listener) };
}

export async function refreshRuntimeInfo(): Promise<UpdateRuntimeInfo | null> {
  if (!isDesktopShell()) return null;
  const runtime = await invokeCommand("update_runtime_info");
  setState({
    runtime,
    currentVersion: runtime.appVersion,
    scheduledOnExit: storageGet(STORAGE_KEYS.scheduledVersion) === state.targetVersion && state.targetVersion !== "",
  });
  return runtime;
}

export async function initUpdateFlow(): Promise<void> {
  if (!isDesktopShell()) {
    setState({ phase: "unsupported" });
    return;
  }
  const result = storageGet(STORAGE_KEYS.lastCheckResult);
  setState({
    lastCheckedAt: Number(storageGet(STORAGE_KEYS.lastCheck) ?? "0") || 0,
    lastCheckResult: result === "up_to_date" || result === "available" || result === "failed" ? result : "never",
  });
  try {
    await refreshRuntimeInfo();
  } catch (failure) {
    setState({ phase: "error", error: describeUpdateError(failure) });
  }
}

function levelOf(rawJson: UpdateHandle["rawJson"]): UpdateFlowState["updateLevel"] {
  const level = rawJson?.level;
  return level === "required" || level === "recommended" ? level : "normal";
}

export function checkForUpdate(manual = false): Promise<void> {
  if (!isDesktopShell()) {
    setState({ phase: "unsupported", error: manual ? "Kiểm tra cập nhật chỉ hoạt động trong ứng dụng desktop." : "" });
    return Promise.resolve();
  }
  return runExclusive(async () => {
    setState({ phase: "checking", error: "" });
    try {
      const runtime = await refreshRuntimeInfo();
      const found = await invokeCommand("shell.updater.check", { timeout: CHECK_TIMEOUT_MS });
      const now = Date.now();
      storageSet(STORAGE_KEYS.lastCheck, String(now));
      if (handle && handle.rid !== found?.rid) {
        invokeCommand("shell.resources.close", { rid: handle.rid }).catch(() => undefined);
      }
      if (handle?.rid !== found?.rid) bytesRid = null;
      handle = found ?? null;
      if (!found) {
        storageSet(STORAGE_KEYS.lastCheckResult, "up_to_date");
        storageRemove(STORAGE_KEYS.scheduledVersion);
        setState({
          phase: "up_to_date",
          targetVersion: "",
          releaseDate: "",
          releaseNotes: "",
          scheduledOnExit: false,
          currentVersion: runtime?.appVersion ?? state.currentVersion,
          lastCheckedAt: now,
          lastCheckResult: "up_to_date",
        });
        return;
      }
      storageSet(STORAGE_KEYS.lastCheckResult, "available");
      setState({
        phase: "available",
        currentVersion: found.currentVersion,
        targetVersion: found.version,
        releaseDate: found.date ?? "",
        releaseNotes: found.body?.trim() || DEFAULT_NOTES,
        downloadedBytes: 0,
        totalBytes: 0,
        scheduledOnExit: storageGet(STORAGE_KEYS.scheduledVersion) === found.version,
        updateLevel: levelOf(found.rawJson),
        lastCheckedAt: now,
        lastCheckResult: "available",
      });
    } catch (failure) {
      const now = Date.now();
      storageSet(STORAGE_KEYS.lastCheck, String(now));
      storageSet(STORAGE_KEYS.lastCheckResult, "failed");
      setState({
        phase: "error",
        error: manual ? describeUpdateError(failure) : "",
        lastCheckedAt: now,
        lastCheckResult: "failed",
      });
    }
  });
}

export async function autoCheckForUpdate(): Promise<void> {
  const lastCheck = Number(storageGet(STORAGE_KEYS.lastCheck) ?? "0") || 0;
  if (!autoCheckDue(storageGet(STORAGE_KEYS.lastCheckResult), lastCheck, Date.now())) return;
  await checkForUpdate(false);
}

export function downloadUpdate(scheduleOnClose = false): Promise<void> {
  return runExclusive(async () => {
    const found = handle;
    if (!found) {
      setState({ phase: "error", error: "Hãy kiểm tra cập nhật trước khi tải." });
      return;
    }
    setState({ phase: "downloading", error: "", downloadedBytes: 0, totalBytes: 0 });
    let counts: DownloadCounts = { downloadedBytes: 0, totalBytes: 0 };
    const progress = listenToChannel((message) => {
      counts = applyDownloadEvent(counts, message);
      setState(counts);
    });
    try {
      await invokeCommand("update_preflight_download");
      const downloaded = await invokeCommand("shell.updater.download", {
        rid: found.rid,
        timeout: DOWNLOAD_TIMEOUT_MS,
        onEvent: progress.channel,
      });
      if (handle === found) bytesRid = downloaded?.rid ?? null;
      if (scheduleOnClose) storageSet(STORAGE_KEYS.scheduledVersion, found.version);
      setState({ phase: "ready", ...counts, scheduledOnExit: scheduleOnClose });
    } catch (failure) {
      setState({ phase: "error", error: describeUpdateError(failure) });
    } finally {
      progress.stop();
    }
  });
}

export async function scheduleUpdateOnClose(): Promise<void> {
  if (state.phase !== "ready") {
    await downloadUpdate(true);
    return;
  }
  storageSet(STORAGE_KEYS.scheduledVersion, state.targetVersion);
  setState({ scheduledOnExit: true });
}

export function cancelScheduledUpdate(): void {
  storageRemove(STORAGE_KEYS.scheduledVersion);
  setState({ scheduledOnExit: false });
}

export function installUpdate(): Promise<void> {
  if (!handle || state.phase !== "ready") return Promise.reject(new Error("Bản cập nhật chưa tải xong."));
  const found = handle;
  return runExclusive(async () => {
    const targetVersion = found.version;
    let prepared = false;
    let installed = false;
    setState({ phase: "preparing", error: "" });
    try {
      await flushOpenOrders();
      await invokeCommand("update_prepare_install", { targetVersion });
      prepared = true;
      await invokeCommand("update_mark_installing", { targetVersion });
      setState({ phase: "installing" });
      await invokeCommand("shell.updater.install", bytesRid === null ? { rid: found.rid } : { rid: found.rid, bytesRid });
      installed = true;
      storageRemove(STORAGE_KEYS.scheduledVersion);
      await invokeCommand("shell.process.restart");
    } catch (failure) {
      const text = describeUpdateError(failure);
      if (prepared && !installed) {
        await invokeCommand("update_mark_install_failed", { targetVersion, errorMessage: text }).catch(() => undefined);
      }
      setState({
        phase: "error",
        scheduledOnExit: false,
        error: installed ? "Đã cài bản cập nhật nhưng chưa thể mở lại tự động. Hãy đóng và mở lại ứng dụng." : text,
      });
    }
  });
}

/** The shell's close flow: install the scheduled update; failures end in the state. */
export async function runScheduledUpdate(): Promise<void> {
  if (state.phase !== "ready") throw new Error("Bản cập nhật chưa tải xong.");
  await installUpdate();
}

/** Tests only: start again from the initial state. */
export function resetUpdateStoreForTests(change: Partial<UpdateFlowState> = {}, withHandle: UpdateHandle | null = null) {
  state = { ...initialState, ...change };
  handle = withHandle;
  bytesRid = null;
  operation.reset();
  for (const notify of subscribers) notify();
}
