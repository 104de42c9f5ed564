// The tidy worker is built from the page-side code that starts it; the cleanup panel will be its caller.
import "./tidy/tidy_run";
import { createRoot } from "react-dom/client";
import { clean_old_keys } from "./client/storage";
import "./look/palette.css";
import "./look/frame.css";
import "./look/caption.css";
import "./look/sidebar.css";
import "./look/overlays.css";
import "./look/editor.css";
import "./look/atlas.css";
import { install_bridge } from "./shell/bridge";
import { track_input } from "./shell/input_quiet";
import { Workbench } from "./workbench/Workbench";

install_bridge(window);
track_input(document);
clean_old_keys();
const root = document.getElementById("root");
if (root) createRoot(root).render(<Workbench />);
