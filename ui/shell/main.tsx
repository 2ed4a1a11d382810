import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./styles";
import { PageShell } from "./shell/PageShell";
import { ShortcutProvider } from "./shortcuts/ShortcutProvider";

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <ShortcutProvider>
      <PageShell />
    </ShortcutProvider>
  </StrictMode>,
);
