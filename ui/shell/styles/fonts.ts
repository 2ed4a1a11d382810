// Be Vietnam Pro, weights 400 to 700; each weight brings its vietnamese,
// latin-ext and latin faces, chosen by the browser per character range.
import "@fontsource/be-vietnam-pro/400.css";
import "@fontsource/be-vietnam-pro/500.css";
import "@fontsource/be-vietnam-pro/600.css";
import "@fontsource/be-vietnam-pro/700.css";
