import { afterEach, describe, expect, it } from "vitest";
import {
  STORAGE_KEYS,
  autoCheckForUpdate,
  describeUpdateError,
  getUpdateState,
  initUpdateFlow,
  resetUpdateStoreForTests,
  scheduleUpdateOnClose,
  type UpdatePhase,
} from "./updateStore";
import { updateIndicationShown } from "../shell/updateIndication";

afterEach(() => {
  localStorage.clear();
  delete (window as { webkit?: unknown }).webkit;
  resetUpdateStoreForTests();
});

describe("describeUpdateError", () => {
  it.each<[unknown, string]>([
    ["Missing updater endpoint", "Bản cài này chưa được cấu hình máy chủ cập nhật."],
    [new Error("invalid PUBKEY"), "Bản cài này chưa được cấu hình máy chủ cập nhật."],
    ["Network error: could not connect", "Không thể kết nối máy chủ cập nhật. Bạn vẫn có thể dùng ứng dụng bình thường."],
    [{ code: "X", message: "request Timed Out" }, "Không thể kết nối máy chủ cập nhật. Bạn vẫn có thể dùng ứng dụng bình thường."],
    ["bad signature", "Bản cập nhật không vượt qua kiểm tra chữ ký và đã bị từ chối."],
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
    (window as { webkit?: unknown }).webkit = {
      messageHandlers: { velm: { postMessage: () => Promise.resolve(JSON.stringify({ ok: false, error: { code: "INTERNAL_ERROR", message: "Lỗi đọc." } })) } },
    };
    localStorage.setItem(STORAGE_KEYS.lastCheck, "1700000000000");
    localStorage.setItem(STORAGE_KEYS.lastCheckResult, "available");
    await initUpdateFlow();
    expect(getUpdateState()).toMatchObject({ phase: "error", error: "Lỗi đọc.", lastCheckedAt: 1700000000000, lastCheckResult: "available" });
  });

  it("a quiet check that fails records the failure and shows no text", async () => {
    (window as { webkit?: unknown }).webkit = {
      messageHandlers: { velm: { postMessage: () => Promise.resolve(JSON.stringify({ ok: false, error: "updater not available" })) } },
    };
    await autoCheckForUpdate();
    expect(getUpdateState()).toMatchObject({ phase: "error", error: "", lastCheckResult: "failed" });
    expect(localStorage.getItem(STORAGE_KEYS.lastCheckResult)).toBe("failed");
  });

  it("no check within 24 hours of finding the program up to date", async () => {
    let calls = 0;
    (window as { webkit?: unknown }).webkit = {
      messageHandlers: {
        velm: {
          postMessage: ({ name }: { name: string }) => {
            calls++;
            const value = name === "update_runtime_info" ? { appVersion: "0.1.5", schemaVersion: 9, journal: null } : null;
            return Promise.resolve(JSON.stringify({ ok: true, value }));
          },
        },
      },
    };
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
