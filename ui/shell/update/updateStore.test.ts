import { afterEach, describe, expect, it } from "vitest";
import {
  STORAGE_KEYS,
  autoCheckForUpdate,
  checkForUpdate,
  downloadUpdate,
  installUpdate,
  describeUpdateError,
  getUpdateState,
  initUpdateFlow,
  resetUpdateStoreForTests,
  scheduleUpdateOnClose,
  type UpdatePhase,
} from "./updateStore";
import { updateIndicationShown } from "../shell/updateIndication";
import { installProgram, removeProgram } from "../../test/fakeProgram";

afterEach(() => {
  localStorage.clear();
  removeProgram();
  resetUpdateStoreForTests();
});

describe("describeUpdateError", () => {
  it.each<[unknown, string]>([
    ["Missing updater endpoint", "Bản cài này chưa được cấu hình máy chủ cập nhật."],
    [new Error("invalid PUBKEY"), "Bản cài này chưa được cấu hình máy chủ cập nhật."],
    ["Network error: could not connect", "Không thể kết nối máy chủ cập nhật. Bạn vẫn có thể dùng ứng dụng bình thường."],
    [{ code: "X", message: "request Timed Out" }, "Không thể kết nối máy chủ cập nhật. Bạn vẫn có thể dùng ứng dụng bình thường."],
    ["bad signature", "Bản cập nhật không vượt qua kiểm tra chữ ký và đã bị từ chối."],
    ["signature: the package was signed with a key other than the configured one", "Bản cập nhật không vượt qua kiểm tra chữ ký và đã bị từ chối."],
    [{ code: "VALIDATION_ERROR", message: "Không đủ dung lượng trống để cập nhật. Cần thêm ít nhất 12 MB." }, "Không đủ dung lượng trống để cập nhật. Cần thêm ít nhất 12 MB."],
    [undefined, "Không thể xử lý cập nhật. Vui lòng thử lại."],
  ])("%j", (failure, text) => {
    expect(describeUpdateError(failure)).toBe(text);
  });
});

describe("update indication", () => {
  it.each<[UpdatePhase, string, boolean]>([
    ["available", "0.2.0", true], ["downloading", "0.2.0", true], ["ready", "0.2.0", true],
    ["checking", "0.2.0", false], ["up_to_date", "0.2.0", false], ["preparing", "0.2.0", false],
    ["installing", "0.2.0", false], ["error", "0.2.0", false], ["available", "", false],
  ])("%s with target %j: %s", (phase, targetVersion, shown) => {
    expect(updateIndicationShown({ phase, targetVersion })).toBe(shown);
  });
});

describe("store paths without the updater", () => {
  it("outside the program's window the phase is unsupported", async () => {
    await initUpdateFlow();
    expect(getUpdateState().phase).toBe("unsupported");
  });

  it("inside, a failing runtime call ends in error with its message", async () => {
    installProgram(() => JSON.stringify({ ok: false, error: { code: "INTERNAL_ERROR", message: "Lỗi đọc." } }));
    localStorage.setItem(STORAGE_KEYS.lastCheck, "1700000000000");
    localStorage.setItem(STORAGE_KEYS.lastCheckResult, "available");
    await initUpdateFlow();
    expect(getUpdateState()).toMatchObject({ phase: "error", error: "Lỗi đọc.", lastCheckedAt: 1700000000000, lastCheckResult: "available" });
  });

  it("a quiet check that fails records the failure and shows no text", async () => {
    installProgram(() => JSON.stringify({ ok: false, error: "updater not available" }));
    await autoCheckForUpdate();
    expect(getUpdateState()).toMatchObject({ phase: "error", error: "", lastCheckResult: "failed" });
    expect(localStorage.getItem(STORAGE_KEYS.lastCheckResult)).toBe("failed");
  });

  it("no check within 24 hours of finding the program up to date", async () => {
    let calls = 0;
    installProgram(({ name }) => {
      calls++;
      const value = name === "update_runtime_info" ? { appVersion: "0.1.5", schemaVersion: 9, journal: null } : null;
      return JSON.stringify({ ok: true, value });
    });
    localStorage.setItem(STORAGE_KEYS.lastCheckResult, "up_to_date");
    localStorage.setItem(STORAGE_KEYS.lastCheck, String(Date.now() - 23 * 3600_000));
    await autoCheckForUpdate();
    expect(calls).toBe(0);
    localStorage.setItem(STORAGE_KEYS.lastCheck, String(Date.now() - 25 * 3600_000));
    await autoCheckForUpdate();
    expect(calls).toBeGreaterThan(0);
    expect(getUpdateState()).toMatchObject({ phase: "up_to_date", currentVersion: "0.1.5" });
  });

  it("scheduling with no update found ends in error", async () => {
    await scheduleUpdateOnClose();
    expect(getUpdateState()).toMatchObject({ phase: "error", error: "Hãy kiểm tra cập nhật trước khi tải." });
  });

  it("scheduling a ready update stores its version", async () => {
    resetUpdateStoreForTests({ phase: "ready", targetVersion: "0.2.0" });
    await scheduleUpdateOnClose();
    expect(getUpdateState().scheduledOnExit).toBe(true);
    expect(localStorage.getItem(STORAGE_KEYS.scheduledVersion)).toBe("0.2.0");
  });
});

describe("download through the shell's channel", () => {
  it("progress events reach the state; the install names the downloaded package", async () => {
    const calls: { name: string; args: Record<string, unknown> }[] = [];
    let midway: unknown;
    installProgram(({ name, args }) => {
      const parsed = JSON.parse(args) as Record<string, unknown>;
      calls.push({ name, args: parsed });
      let value: unknown = null;
      if (name === "shell.updater.download") {
        const send = (message: unknown) =>
          window.dispatchEvent(new CustomEvent("velm:shell-channel", { detail: { id: parsed.onEvent, message } }));
        send({ event: "Started", data: { contentLength: 200 } });
        send({ event: "Progress", data: { chunkLength: 50 } });
        // Another channel's message is not ours.
        window.dispatchEvent(new CustomEvent("velm:shell-channel", { detail: { id: -1, message: { event: "Progress", data: { chunkLength: 999 } } } }));
        midway = { ...getUpdateState() };
        send({ event: "Progress", data: { chunkLength: 150 } });
        send({ event: "Finished" });
        value = { rid: 77 };
      }
      if (name === "update_runtime_info") value = { appVersion: "0.1.5", schemaVersion: 9, journal: null };
      return JSON.stringify({ ok: true, value });
    });
    resetUpdateStoreForTests({ phase: "available", targetVersion: "0.2.0" }, { rid: 5, version: "0.2.0", currentVersion: "0.1.5" });
    await downloadUpdate();
    expect(midway).toMatchObject({ phase: "downloading", downloadedBytes: 50, totalBytes: 200 });
    expect(getUpdateState()).toMatchObject({ phase: "ready", downloadedBytes: 200, totalBytes: 200, scheduledOnExit: false });
    await installUpdate();
    expect(calls.map((c) => c.name)).toEqual([
      "update_preflight_download", "shell.updater.download", "update_prepare_install", "update_mark_installing", "shell.updater.install", "shell.process.restart",
    ]);
    expect(calls[4].args).toEqual({ rid: 5, bytesRid: 77 });
  });

  it("a call while a download runs joins it", async () => {
    let release = () => {};
    let downloads = 0;
    installProgram(({ name }) => {
      if (name === "shell.updater.download") {
        downloads++;
        return new Promise((resolve) => (release = () => resolve(JSON.stringify({ ok: true, value: { rid: 1 } }))));
      }
      return JSON.stringify({ ok: true, value: null });
    });
    resetUpdateStoreForTests({ phase: "available", targetVersion: "0.2.0" }, { rid: 5, version: "0.2.0", currentVersion: "0.1.5" });
    const first = downloadUpdate();
    const check = checkForUpdate(true);
    expect(check).toBe(first);
    await new Promise((r) => setTimeout(r, 0));
    release();
    await first;
    expect(downloads).toBe(1);
    expect(getUpdateState().phase).toBe("ready");
  });
});
