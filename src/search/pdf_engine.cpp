/*
 * Loads the PDF engine's shared library from beside the executable, looks up each function it
 * needs by name into an Engine, and initialises the library once per process. bound_engine keeps
 * the outcome in a function-local static, so binding runs on the first call only and a failure
 * stays null afterwards. engine_lock hands out the single mutex guarding engine calls, which
 * bind_engine also holds while initialising.
 */
#include "search/pdf_engine.hpp"

#include <optional>

#include "platform/heap.hpp"
#include "platform/shared_library.hpp"

namespace penwick::search::pdf {
namespace {

// Stores the symbol found under `name` in `slot`, cast to the slot's function pointer type; false
// when the library exports no such name.
template <typename Function>
bool resolve(const platform::SharedLibrary& library, const char* name, Function& slot) {
  slot = reinterpret_cast<Function>(library.symbol(name));
  return slot != nullptr;
}

std::optional<Engine> bind_engine() {
  auto library = platform::SharedLibrary::load_beside_executable("pdfium");
  if (!library) return std::nullopt;
  Engine engine{};
  // The && chain stops at the first name that fails, leaving later slots unset; any missing
  // function fails the whole binding, so no caller ever gets a partly filled Engine.
  const bool complete = resolve(*library, "FPDF_InitLibrary", engine.init_library) &&
                        resolve(*library, "FPDF_LoadCustomDocument", engine.load_custom_document) &&
                        resolve(*library, "FPDF_GetLastError", engine.last_error) &&
                        resolve(*library, "FPDF_GetPageCount", engine.page_count) &&
                        resolve(*library, "FPDF_LoadPage", engine.load_page) &&
                        resolve(*library, "FPDF_ClosePage", engine.close_page) &&
                        resolve(*library, "FPDFPage_SetRotation", engine.set_rotation) &&
                        resolve(*library, "FPDF_GetPageBoundingBox", engine.page_box) &&
                        resolve(*library, "FPDFText_LoadPage", engine.load_text_page) &&
                        resolve(*library, "FPDFText_CountChars", engine.count_characters) &&
                        resolve(*library, "FPDFText_GetUnicode", engine.character_code) &&
                        resolve(*library, "FPDFText_IsGenerated", engine.is_generated) &&
                        resolve(*library, "FPDFText_GetCharBox", engine.character_box) &&
                        resolve(*library, "FPDFText_GetCharOrigin", engine.character_origin) &&
                        resolve(*library, "FPDFText_GetLooseCharBox", engine.loose_character_box) &&
                        resolve(*library, "FPDFText_GetFontSize", engine.font_size) &&
                        resolve(*library, "FPDFText_GetMatrix", engine.character_matrix) &&
                        resolve(*library, "FPDFText_GetTextObject", engine.text_object) &&
                        resolve(*library, "FPDFPage_CountObjects", engine.count_objects) &&
                        resolve(*library, "FPDFPage_GetObject", engine.object) &&
                        resolve(*library, "FPDFPageObj_GetType", engine.object_type) &&
                        resolve(*library, "FPDFPageObj_GetBounds", engine.object_bounds) &&
                        resolve(*library, "FPDFPageObj_CountMarks", engine.count_marks) &&
                        resolve(*library, "FPDFPageObj_GetMark", engine.mark) &&
                        resolve(*library, "FPDFPageObjMark_GetParamBlobValue", engine.mark_bytes) &&
                        resolve(*library, "FPDFText_ClosePage", engine.close_text_page) &&
                        resolve(*library, "FPDF_CloseDocument", engine.close_document);
  if (!complete) return std::nullopt;
  // Initialising is itself a call into the engine, so it takes the same lock every other call
  // does.
  const std::lock_guard lock(engine_lock());
  engine.init_library();
  platform::keep_freed_heap_for_reuse();
  return engine;
}

}  // namespace

const Engine* bound_engine() {
  // A function-local static is initialised once and thread-safely; later calls reuse the stored
  // result, a failed binding included.
  static const std::optional<Engine> engine = bind_engine();
  return engine ? &*engine : nullptr;
}

std::mutex& engine_lock() {
  // Function-local, so the mutex exists before its first use, even from bind_engine while the
  // static above is being initialised.
  static std::mutex lock;
  return lock;
}

}  // namespace penwick::search::pdf
