// The page's lint rules. Beside the recommended JavaScript, TypeScript and
// React-hooks rules, two rules guard the layout: the shell reaches a page
// folder only through its page registry, and a page folder never imports
// another page's (what pages share lives in pages/common/, the files beside
// the page folders, or shell/).
import path from "node:path";
import js from "@eslint/js";
import reactHooks from "eslint-plugin-react-hooks";
import tseslint from "typescript-eslint";

const pagesRoot = path.join(import.meta.dirname, "pages");

// The page folder a file lies in: "sales" for pages/sales/cart.ts, none for
// pages/format.ts, pages/common/ or a file outside pages/.
function pageFolderOf(file) {
  const relative = path.relative(pagesRoot, file);
  if (relative.startsWith("..") || path.isAbsolute(relative)) return null;
  const parts = relative.split(path.sep);
  if (parts.length < 2 || parts[0] === "common") return null;
  return parts[0];
}

const noOtherPageImports = {
  meta: {
    type: "problem",
    messages: {
      otherPage:
        "The {{from}} page imports the {{to}} page's {{source}}: move what both use to pages/common/ (or shell/).",
    },
    schema: [],
  },
  create(context) {
    const own = pageFolderOf(context.filename);
    if (!own) return {};
    const check = (node) => {
      const source = node.source?.value;
      if (typeof source !== "string" || !source.startsWith(".")) return;
      const target = pageFolderOf(path.resolve(path.dirname(context.filename), source));
      if (target && target !== own)
        context.report({ node: node.source, messageId: "otherPage", data: { from: own, to: target, source } });
    };
    return { ImportDeclaration: check, ExportNamedDeclaration: check, ExportAllDeclaration: check, ImportExpression: check };
  },
};

export default tseslint.config(
  { ignores: ["dist/**", "node_modules/**"] },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ["**/*.{ts,tsx}"],
    plugins: { "react-hooks": reactHooks },
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
      "@typescript-eslint/consistent-type-imports": ["error", { fixStyle: "inline-type-imports" }],
      "@typescript-eslint/no-unused-vars": ["error", { argsIgnorePattern: "^_", varsIgnorePattern: "^_" }],
      eqeqeq: ["error", "always"],
    },
  },
  {
    files: ["pages/**/*.{ts,tsx}"],
    plugins: { layout: { rules: { "no-other-page-imports": noOtherPageImports } } },
    rules: { "layout/no-other-page-imports": "error" },
  },
  {
    files: ["shell/**/*.{ts,tsx}"],
    ignores: ["shell/shell/pageRegistry.tsx"],
    rules: {
      "no-restricted-imports": [
        "error",
        {
          patterns: [
            {
              group: ["**/pages/**", "**/pages"],
              message: "The shell reaches a page only through shell/shell/pageRegistry.tsx.",
            },
          ],
        },
      ],
    },
  },
);
