import "./fonts";
import "./tokens.css";
import "./global.css";
import "./shell.css";
import "./shortcuts.css";
import "./inputs.css";
import "./navigation.css";
import "./pages.css";
