// Run at document start in every page of the web view: a link the user
// opens in a new window (target "_blank", or Ctrl/Shift held) is handed to
// the link-opening service instead of being followed inside the window.
#pragma once

inline constexpr char const* link_click_script = R"js((() => {
  window.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const start = event.target instanceof Element ? event.target : null;
    const link = start ? start.closest("a[href]") : null;
    if (!link || !link.href) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try { url = new URL(link.href, window.location.href); } catch { return; }
    if (!["http:", "https:", "mailto:", "tel:"].includes(url.protocol)) return;
    event.preventDefault();
    const velm = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.velm;
    if (velm) velm.postMessage({ name: "shell.opener.open", args: JSON.stringify({ url: url.href }) });
  });
})();)js";
