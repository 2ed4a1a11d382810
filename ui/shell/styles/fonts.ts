// Be Vietnam Pro, weights 400 to 700; each weight brings its vietnamese,
// latin-ext and latin faces, chosen by the browser per character range.
import "@fontsource/be-vietnam-pro/400.css";
import "@fontsource/be-vietnam-pro/500.css";
import "@fontsource/be-vietnam-pro/600.css";
import "@fontsource/be-vietnam-pro/700.css";
// The amount read in words is italic, in the regular or the semibold weight of
// its field's label; the page synthesises no italic, so these faces are shipped.
import "@fontsource/be-vietnam-pro/400-italic.css";
import "@fontsource/be-vietnam-pro/600-italic.css";
