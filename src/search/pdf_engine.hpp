// The PDF engine's functions as this module calls them, resolved by name
// from the engine's library beside the executable. Internal to the search
// module.
#pragma once

#include <mutex>

namespace penwick::search::pdf {

using Document = void*;
using Page = void*;
using TextPage = void*;
using PageObject = void*;
using Mark = void*;

// The engine's rectangle of floats.
struct FloatRect {
  float left;
  float top;
  float right;
  float bottom;
};

// The engine's matrix: a point (x, y) goes to (a x + c y + e, b x + d y + f).
struct Matrix {
  float a;
  float b;
  float c;
  float d;
  float e;
  float f;
};

// The engine's kind of a text object.
inline constexpr int text_object_type = 1;

// The engine's file access record: it pulls blocks from our open file.
struct FileAccess {
  unsigned long length;
  int (*read_block)(void* context, unsigned long position, unsigned char* buffer, unsigned long size);
  void* context;
};

// The engine's last-error code for a document that needs a password.
inline constexpr unsigned long password_error = 4;

struct Engine {
  void (*init_library)();
  Document (*load_custom_document)(FileAccess* access, const char* password);
  unsigned long (*last_error)();
  int (*page_count)(Document document);
  Page (*load_page)(Document document, int index);
  void (*close_page)(Page page);
  // Sets the page's quarter turns; the document is only changed in memory.
  void (*set_rotation)(Page page, int quarter_turns);
  // The page's visible box on the page unturned: its crop box within its
  // media box.
  int (*page_box)(Page page, FloatRect* box);
  TextPage (*load_text_page)(Page page);
  int (*count_characters)(TextPage text_page);
  unsigned int (*character_code)(TextPage text_page, int index);
  int (*is_generated)(TextPage text_page, int index);
  int (*character_box)(TextPage text_page, int index, double* left, double* right, double* bottom, double* top);
  int (*character_origin)(TextPage text_page, int index, double* x, double* y);
  int (*loose_character_box)(TextPage text_page, int index, FloatRect* box);
  // The size the text's font was set at, before its matrix scales it.
  double (*font_size)(TextPage text_page, int index);
  int (*character_matrix)(TextPage text_page, int index, Matrix* matrix);
  PageObject (*text_object)(TextPage text_page, int index);
  int (*count_objects)(Page page);
  PageObject (*object)(Page page, int index);
  int (*object_type)(PageObject object);
  int (*object_bounds)(PageObject object, float* left, float* bottom, float* right, float* top);
  int (*count_marks)(PageObject object);
  Mark (*mark)(PageObject object, unsigned long index);
  // A parameter's bytes as the file holds them (the engine's own decoding of
  // a string parameter keeps only the low byte of each character).
  int (*mark_bytes)(Mark mark, const char* key, unsigned char* buffer, unsigned long length, unsigned long* needed);
  void (*close_text_page)(TextPage text_page);
  void (*close_document)(Document document);
};

// The engine, bound and initialised by the first call of the process (a
// concurrent first caller waits for the outcome); null when binding failed,
// then and for the rest of the run.
[[nodiscard]] const Engine* bound_engine();

// Held around every single call into the engine.
[[nodiscard]] std::mutex& engine_lock();

}  // namespace penwick::search::pdf
