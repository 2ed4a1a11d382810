import type { ReactNode } from "react";

/** The frame every page is mounted in until its own screens fill it. */
export function PageFrame({ page, title, children }: { page: string; title: string; children?: ReactNode }) {
  return (
    <section className={`page-frame page-frame--${page}`} aria-label={title} data-page={page}>
      <h2 className="page-frame-title">{title}</h2>
      {children}
    </section>
  );
}

/** A page's own search field, which the shell's search box focuses. */
export function FrameSearch({ id, placeholder }: { id: string; placeholder: string }) {
  return <input id={id} className="page-frame-search" type="search" placeholder={placeholder} aria-label={placeholder} />;
}
