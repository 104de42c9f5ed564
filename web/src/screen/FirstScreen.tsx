// The first screen until the application root exists: the library tree as a
// plain list beside the editor, with the save state and the error banner.
import { type CSSProperties, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from "react";
import { type Prefs, load_prefs } from "../client/prefs";
import { LibraryController } from "../library/library_controller";
import { page_controller_deps } from "../library/page_deps";
import { Notices } from "./Notices";
import { TreeList } from "./TreeList";

const ENGLISH_STATUS: Record<string, string> = { 已保存: "Saved", 待保存: "Unsaved", 正在保存: "Saving…", 保存失败: "Save failed" };

function typesetting_variables(prefs: Prefs): CSSProperties {
  return {
    "--text-size": `${prefs.size}px`,
    "--leading": String(prefs.leading),
    "--paragraph-gap": `${prefs.gap}px`,
    "--text-width": `${prefs.width}px`,
    "--indent": `${prefs.indent}em`,
    "--text-align": prefs.align,
  } as CSSProperties;
}

function apply_switches(prefs: Prefs): void {
  const root = document.documentElement;
  root.lang = prefs.en ? "en" : "zh-CN";
  root.dataset.theme = prefs.dark ? "night" : "day";
  root.dataset.uiSize = prefs.uiSize;
}

export function FirstScreen() {
  const [prefs] = useState(load_prefs);
  const [controller] = useState(() => new LibraryController(page_controller_deps()));
  const host = useRef<HTMLDivElement>(null);
  useSyncExternalStore(controller.subscribe, () => controller.version);
  controller.setLanguage(prefs.en);

  useLayoutEffect(() => apply_switches(prefs), [prefs]);
  useEffect(() => {
    controller.host = host.current;
    controller.start();
    return () => controller.dispose();
  }, [controller]);

  const status = controller.doc ? (prefs.en ? ENGLISH_STATUS[controller.status] : controller.status) : "";
  return (
    <div className="workbench" style={typesetting_variables(prefs)} data-typewriter={String(prefs.typewriter)}>
      <aside id="sidebar" className="sidebar">
        <TreeList controller={controller} />
      </aside>
      <section className="writing">
        <header className="editor-bar">
          <span className="save-state" role="status">
            {status}
          </span>
        </header>
        <Notices controller={controller} />
        <div className="writing-body">
          <div className="page-content">
            <div className="editor-host" data-mode="edit" ref={host} />
          </div>
        </div>
      </section>
    </div>
  );
}
