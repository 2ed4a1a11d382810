import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// The program's version has one source, the project line of CMakeLists.txt:
// the build passes it in VELM_VERSION and the page reads __VELM_VERSION__.
// Builds outside CMake (tests, the development server) say so instead.
declare const process: { env: Record<string, string | undefined> };
const velmVersion = process.env.VELM_VERSION ?? "0.0.0-dev";

export default defineConfig({
  plugins: [react()],
  define: { __VELM_VERSION__: JSON.stringify(velmVersion) },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // Every asset is its own file: the program's table serves them by key and
    // the security policy allows no inline fonts or scripts.
    assetsInlineLimit: 0,
    // The program serves the page from its own table; no module-preload shim.
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "jsdom",
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**"],
    // A limit for hung tests, not a speed check: page tests take seconds on a small machine
    // that also runs end-to-end files.
    testTimeout: 15_000,
  },
});
