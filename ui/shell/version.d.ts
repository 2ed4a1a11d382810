// The program's version, put in by the page build from CMakeLists.txt
// (vite.config.ts).
declare const __VELM_VERSION__: string;
