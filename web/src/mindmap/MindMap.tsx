// One mind map of the outline page: the adjusted tree drawn on a zoomable
// canvas, the node panel that edits it and the status line. Every change is
// saved at once by the map's session; the host hears when leaving would lose work.
import { useRef, useState } from "react";
import type { CallCommand } from "../client/commands";
import type { Item } from "../client/records";
import { text } from "../client/language";
import type { OutlineNode } from "../outline/outline_node";
import type { ExportDeps } from "./export/export_map";
import { MapCanvas } from "./MapCanvas";
import { useCanvasScroll, useFolding, useLaidOut, useMapSession, useSelectedBranch, useViewport } from "./map_hooks";
import type { MapSession } from "./map_session";
import { MINDMAP_TEXTS } from "./mindmap_texts";
import { MapToolbar } from "./MapToolbar";
import { START_ZOOM, status_text } from "./map_view";
import { NodePanel } from "./NodePanel";

export interface MindMapProps {
  source: OutlineNode;
  scope: Item;
  storageKey: string;
  en: boolean;
  blocked: (flag: boolean) => void;
  jump: (node: OutlineNode) => void;
  call?: CallCommand;
  exports?: ExportDeps;
}

/** The status line, with a retry and a way back to the saved map after a failed save. */
function MapStatus({ session, en }: { session: MapSession; en: boolean }) {
  const { error, saving, exported, loaded } = session.state;
  const failed_save = error !== "" && loaded && session.unsaved && !saving;
  return (
    <div className="map-status" role="status">
      <span>{status_text({ error, saving, exported, loaded }, en)}</span>
      {failed_save && (
        <>
          <button type="button" onClick={() => void session.save_loop()}>
            {text(MINDMAP_TEXTS.retry, en)}
          </button>
          <button type="button" onClick={() => void session.discard()}>
            {text(MINDMAP_TEXTS.discard, en)}
          </button>
        </>
      )}
    </div>
  );
}

export function MindMap(props: MindMapProps) {
  const { source, en, jump } = props;
  const session = useMapSession(props);
  const { changes, loaded, title, exporting } = session.state;
  const [zoom, setZoom] = useState(START_ZOOM);
  const { folded, unfold, toggle_fold } = useFolding(source);
  const canvas = useRef<HTMLDivElement>(null);
  const titleField = useRef<HTMLInputElement>(null);
  const viewport = useViewport(canvas);
  const { layout, boxes, adjusted } = useLaidOut(source, changes, folded);

  const new_label = text(MINDMAP_TEXTS.newBranch, en);
  const { row, node, moves, parents, armed, move, add, remove, select, disarm } = useSelectedBranch({ session, adjusted, unfold, titleField, new_label });
  const { scroll_to, fit } = useCanvasScroll({ canvas, layout, boxes, zoom, setZoom, loaded });

  return (
    <div className="mind-map">
      <MapToolbar
        en={en}
        zoom={zoom}
        setZoom={setZoom}
        fit={fit}
        centre={() => scroll_to(node.id)}
        exportable={loaded && !exporting}
        export_map={(format) => void session.export(adjusted, format, en)}
      />
      <div className="map-viewport" ref={canvas} aria-label={text(MINDMAP_TEXTS.canvas, en)}>
        <MapCanvas
          layout={layout}
          boxes={boxes}
          folded={folded}
          selected={node.id}
          zoom={zoom}
          viewport={viewport}
          en={en}
          select={select}
          toggle_fold={toggle_fold}
          drop={(id, target) => move(id, target)}
          activate={jump}
          edit_title={() => requestAnimationFrame(() => titleField.current?.focus())}
        />
      </div>
      <NodePanel
        en={en}
        loaded={loaded}
        node={node}
        isRoot={row.parent === null}
        title={title}
        titleField={titleField}
        moves={moves}
        parents={parents}
        armed={armed}
        type_title={(text) => session.type_title(text, node)}
        composition_start={session.composition_start}
        composition_end={(text) => session.composition_end(text, node)}
        commit_title={session.commit_title}
        composing={() => session.is_composing}
        add={add}
        move_up={() => moves.up && moves.parent && move(node.id, moves.parent, moves.up.before)}
        move_down={() => moves.down && moves.parent && move(node.id, moves.parent, moves.down.before)}
        move_to={(parent) => move(node.id, parent)}
        go_to_text={() => jump(node)}
        remove={remove}
        disarm={disarm}
      />
      <MapStatus session={session} en={en} />
    </div>
  );
}
