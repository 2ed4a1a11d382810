import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

export default defineConfig({
  plugins: [react()],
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
  },
});
