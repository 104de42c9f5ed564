#!/usr/bin/env python3
# A small Pinyin input method for the window tests, run against the ibus
# daemon named by IBUS_ADDRESS: lower-case letters gather in a composition
# shown in place, a blank commits their Chinese ("ni" 你, "hao" 好, "wo" 我,
# else the letters), any other key commits nothing and passes. It becomes the
# engine of every input context, then writes the file named by its argument.
import sys

import gi

gi.require_version("IBus", "1.0")
from gi.repository import GLib, GObject, IBus  # noqa: E402

WORDS = {"ni": "你", "hao": "好", "wo": "我"}


class Pinyin(IBus.Engine):
    __gtype_name__ = "PenwickTestPinyin"

    def __init__(self):
        super().__init__()
        self.letters = ""

    def do_process_key_event(self, keyval, keycode, state):
        if state & IBus.ModifierType.RELEASE_MASK:
            # As real ones do, a composition keeps the releases of its keys.
            return bool(self.letters)
        if state & (IBus.ModifierType.CONTROL_MASK | IBus.ModifierType.MOD1_MASK):
            return False
        if IBus.KEY_a <= keyval <= IBus.KEY_z:
            self.letters += chr(keyval)
            self.update_preedit_text(IBus.Text.new_from_string(self.letters), len(self.letters), True)
            return True
        if keyval == IBus.KEY_space and self.letters:
            words = WORDS.get(self.letters, self.letters)
            self.do_reset()
            self.commit_text(IBus.Text.new_from_string(words))
            return True
        return False

    def do_reset(self):
        self.letters = ""
        self.update_preedit_text(IBus.Text.new_from_string(""), 0, False)


def main():
    bus = IBus.Bus()
    if not bus.is_connected():
        sys.exit("no ibus daemon at IBUS_ADDRESS")
    factory = IBus.Factory.new(bus.get_connection())
    factory.add_engine("penwick-pinyin", GObject.type_from_name("PenwickTestPinyin"))
    component = IBus.Component.new("org.penwick.TestPinyin", "Pinyin for the window tests", "1", "", "", "", "", "")
    component.add_engine(IBus.EngineDesc.new("penwick-pinyin", "Pinyin", "", "zh", "", "", "", "us"))
    bus.register_component(component)
    loop = GLib.MainLoop()

    # Asked without waiting: the daemon makes the engine through this process's factory.
    def chosen(bus, result):
        if not bus.set_global_engine_async_finish(result):
            loop.quit()
            return
        with open(sys.argv[1], "w") as ready:
            ready.write("ready\n")

    bus.set_global_engine_async("penwick-pinyin", -1, None, chosen)
    loop.run()


main()
