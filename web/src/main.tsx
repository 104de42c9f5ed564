// The tidy worker is built from the page-side code that starts it; the cleanup panel will be its caller.
import "./tidy/tidy_run";
import { createRoot } from "react-dom/client";
import { clean_old_keys } from "./client/storage";
import "./look/palette.css";
import "./look/frame.css";
import "./look/editor.css";
import { FirstScreen } from "./screen/FirstScreen";
// The mind-map view starts this export; until it lands the import keeps the worker in the build.
import "./mindmap/export/export_map";
import { install_bridge } from "./shell/bridge";

install_bridge(window);
clean_old_keys();
const root = document.getElementById("root");
if (root) createRoot(root).render(<FirstScreen />);
