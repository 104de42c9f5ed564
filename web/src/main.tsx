import { createRoot } from "react-dom/client";
import { clean_old_keys } from "./client/storage";
import "./look/palette.css";
import "./look/frame.css";
import "./look/caption.css";
import "./look/sidebar.css";
import "./look/tree.css";
import "./look/manuscripts.css";
import "./look/search.css";
import "./look/overlays.css";
import "./look/editor.css";
import "./look/wordview.css";
import "./look/materials.css";
import "./look/chapters.css";
// The mind-map view starts this export; until it lands the import keeps the worker in the build.
import "./mindmap/export/export_map";
import { install_bridge } from "./shell/bridge";
import { track_input } from "./shell/input_quiet";
import { Workbench } from "./workbench/Workbench";

install_bridge(window);
track_input(document);
clean_old_keys();
const root = document.getElementById("root");
if (root) createRoot(root).render(<Workbench />);
