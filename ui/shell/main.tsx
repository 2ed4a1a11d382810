import "./styles/fonts";
import { StrictMode, useEffect, useState } from "react";
import { createRoot } from "react-dom/client";
import { errorMessageOf, invokeCommand } from "./invoke";

function VersionProbe() {
  const [text, setText] = useState("0.1.5");
  useEffect(() => {
    invokeCommand<string>("shell.app.version").then(setText, (failure) => setText(errorMessageOf(failure)));
  }, []);
  return <p id="app-version">VELM Compact {text}</p>;
}

createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <VersionProbe />
  </StrictMode>,
);
