/*
 * Builds the one table that dispatch looks commands up in by name, pairing each invoked name with
 * its body. Most entries hold a CommandRun that runs whole on the pool. prepare_word and
 * release_word hold a CommandStart, whose first stage runs on the dispatcher's own thread. The
 * table is a function-local static, so the span returned stays valid for the life of the program.
 */
#include "ipc/commands.hpp"

#include <array>

#include "ipc/diagram_commands.hpp"
#include "ipc/document_commands.hpp"
#include "ipc/export_commands.hpp"
#include "ipc/folder_commands.hpp"
#include "ipc/import_commands.hpp"
#include "ipc/library_commands.hpp"
#include "ipc/materials_commands.hpp"
#include "ipc/mutate.hpp"
#include "ipc/outline_commands.hpp"
#include "ipc/search_commands.hpp"
#include "ipc/tidy_commands.hpp"
#include "ipc/typesetting_commands.hpp"
#include "ipc/word_commands.hpp"

namespace penwick::ipc {

std::span<const Command> commands() {
  // Names must stay distinct: find_command takes the first entry whose name matches, so a later
  // duplicate would never run.
  static constexpr std::array table{
      Command{"read_document", run_read_document},
      Command{"save_document", run_save_document},
      Command{"workspace", run_workspace},
      Command{"trash_preview", run_trash_preview},
      Command{"mutate", run_mutate},
      Command{"find_in_library", run_find_in_library},
      Command{"cache_analysis", run_cache_analysis},
      Command{"chapter_outline", run_chapter_outline},
      Command{"book_outline", run_book_outline},
      Command{"tidy_read", run_tidy_read},
      Command{"tidy_folder", run_tidy_folder},
      Command{"read_typesetting", run_read_typesetting},
      Command{"save_typesetting", run_save_typesetting},
      Command{"prepare_word", start_prepare_word},
      Command{"word_pages", run_word_pages},
      Command{"release_word", start_release_word},
      Command{"export_text", run_export_text},
      Command{"materials", run_materials},
      Command{"pick_folder", run_pick_folder},
      Command{"repair_scope", run_repair_scope},
      Command{"load_diagram", run_load_diagram},
      Command{"save_diagram", run_save_diagram},
      Command{"export_diagram", run_export_diagram},
      Command{"import_files", run_import_files},
      Command{"collect_drop", run_collect_drop},
  };
  return table;
}

}  // namespace penwick::ipc
