// Typing Chinese through a real input method, beside the same keys typed
// without one and beside the engine on its own: three programs side by side.
// Two are Penwick, each with a library of its own holding the same
// manuscript: one types through ibus with ibus-libpinyin on a session bus of
// its own, the other has no input method. The third, the peer that shows what
// the engine costs any program, is a plain GTK view with an input-method
// context (engine_alone.cpp) on a bus, daemon and engine of its own. All get
// the same keys in turn: the Pinyin of a story as a writer types it (each
// word committed by its space, punctuation, now and then a number key
// choosing a candidate), sent through the X server every 60 ms, at rest and
// again beside eight busy loops. For each Penwick:
// - every key from its sending to its keydown in the page, and to the first
//   paint of the text after it;
// - after the last of 300 keys, how long until the manuscript's file holds
//   all the text: the editor's text once no composition is open and the
//   editor has saved.
// For the plain view, every key from its sending to its reading by the
// program and to the engine's first answer (a preedit or a commit), beside
// the room that the goal (through the engine within 1.5x of without) leaves
// the engine.
// Each program's text is checked: without an engine it is what was typed;
// through the engine it is the manuscript before, then the engine's words,
// with no letter of the Pinyin left over; the plain view's, what the engine
// committed, holds no such letter either.
#pragma once

namespace penwick::bench {

// Prints the figures beside their peers and the load; stops (as the window
// benchmarks do) when a step fails, and after the figures when a text is
// wrong. Slowness is reported, never a failure.
void type_through_an_engine();

}  // namespace penwick::bench
