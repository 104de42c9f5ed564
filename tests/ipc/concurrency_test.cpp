// Many threads issue reads, saves and library changes at once; the saves of
// each document must form one chain of acknowledged revisions, and the file
// must end as the last acknowledged save left it.
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include "command_fixture.hpp"
#include "text/revision.hpp"

namespace penwick::ipc {
namespace {

// Each of the eight threads makes this many calls, about a third of them library changes and the
// rest read-then-save pairs, chosen by the thread's own seeded generator.
constexpr int thread_count = 8;
constexpr int calls_per_thread = 250;
// read_and_save picks one of these two by `random() % 2`, so every save races against saves of the
// same document from other threads.
const std::string saved_documents[] = {"story/one.md", "story/two.md"};

// One accepted save: the revision it was made against and the revision the reply gave back.
struct Acknowledged {
  std::string expected;
  std::string revision;
};

class Concurrency : public CommandFixture {
 protected:
  std::mutex log_mutex;
  // Appended to from every thread, so writes go through log_mutex; read only after all threads are
  // joined.
  std::map<std::string, std::vector<Acknowledged>> saves;  // by document

  void read_and_save(const std::string& rel, int thread) {
    const Reply read = call("read_document", R"({"at":)" + item(rel) + "}");
    ASSERT_EQ(read.form, Reply::Form::bytes) << read.body;
    // The bytes reply carries the 64-character revision first and the document after it.
    const std::string revision = read.body.substr(0, 64);
    // The document's length, so the edit inserts at its end; for "start\n" that is 6.
    const std::size_t end = read.body.size() - 64;  // ASCII: bytes are positions
    const Reply saved = call("save_document", R"({"at":)" + item(rel) + R"(,"revision":")" + revision +
                                                  R"(","edits":[{"from":)" + std::to_string(end) + R"(,"to":)" +
                                                  std::to_string(end) + R"(,"text":")" + std::to_string(thread) +
                                                  R"(\n"}]})");
    // A save overtaken by another thread's save is refused as CONFLICT and is not logged; any
    // other error fails the test.
    if (saved.form == Reply::Form::error) {
      ASSERT_EQ(saved.body, "CONFLICT");
      return;
    }
    std::lock_guard lock(log_mutex);
    // The JSON string reply starts with a quote, so the revision is taken from index 1.
    saves[rel].push_back({revision, saved.body.substr(1, 64)});
  }

  // Library changes that never touch the saved documents.
  void change_library(std::mt19937& random, int thread) {
    // Each thread changes only its own scratch folder, so no change reaches the saved documents or
    // another thread's entries.
    const std::string own = "scratch/" + std::to_string(thread);
    const std::string kinds[] = {
        R"({"kind":"newDocument","dir":)" + item(own) + R"(,"en":true})",
        R"({"kind":"newFolder","dir":)" + item(own) + R"(,"name":"sub"})",
        R"({"kind":"rename","at":)" + item(own + "/Untitled.md") + R"(,"name":"Renamed"})",
        R"({"kind":"move","at":)" + item(own + "/Renamed.md") + R"(,"to":)" + item(own + "/sub") + "}",
        R"({"kind":"trash","at":)" + item(own + "/sub") + "}",
        R"({"kind":"tag","at":)" + item(own) + R"(,"tag":"t)" + std::to_string(thread) + R"(","remove":false})",
        R"({"kind":"note","root":"managed","text":"idea )" + std::to_string(thread) + R"("})",
    };
    // The kind is random, so a rename, move or trash may come before the entry it names exists.
    const Reply reply = call("mutate", R"({"op":)" + kinds[random() % std::size(kinds)] + "}");
    // Changes of one thread may find their entry gone; they never fail otherwise.
    if (reply.form == Reply::Form::error) {
      EXPECT_TRUE(reply.body.starts_with("No such file") || reply.body == "NAME_EXISTS")
          << reply.body;
    }
  }
};

TEST_F(Concurrency, AcknowledgedSavesFormOneChainPerDocument) {
  load();
  std::map<std::string, std::string> initial;
  for (const std::string& rel : saved_documents) {
    write(rel, "start\n");
    initial[rel] = text::content_revision("start\n");
  }
  // Made before the threads start, so that newDocument and newFolder find their folder.
  for (int thread = 0; thread < thread_count; ++thread) fs::create_directories(library / "scratch" / std::to_string(thread));

  std::vector<std::jthread> threads;
  for (int thread = 0; thread < thread_count; ++thread) {
    threads.emplace_back([this, thread] {
      std::mt19937 random(static_cast<unsigned>(thread));
      for (int i = 0; i < calls_per_thread; ++i) {
        if (random() % 3 == 0) {
          change_library(random, thread);
        } else {
          read_and_save(saved_documents[random() % 2], thread);
        }
      }
    });
  }
  // Destroying the jthreads joins them; the checks below need every call finished.
  threads.clear();

  for (const std::string& rel : saved_documents) {
    SCOPED_TRACE(rel);
    // A repeated key would mean two saves were accepted against the same revision.
    std::map<std::string, std::string> next;  // expected revision -> acknowledged revision
    for (const Acknowledged& save : saves[rel]) {
      EXPECT_TRUE(next.emplace(save.expected, save.revision).second) << "two saves acknowledged on one revision";
    }
    std::string revision = initial[rel];
    // The walk takes exactly one step per logged save, so every save must lie on one unbranched
    // chain from the initial revision; with r0→r1, r1→r2 and r2→r3 it ends at r3.
    for (std::size_t step = 0; step < saves[rel].size(); ++step) {
      ASSERT_TRUE(next.contains(revision)) << "the chain breaks after " << step << " saves";
      revision = next[revision];
    }
    // The file on disk must match the end of the chain, the last acknowledged save.
    EXPECT_EQ(text::content_revision(testing::read_bytes(library / rel)), revision);
    // Checks that at least one save got through, so the chain check is not empty.
    EXPECT_FALSE(saves[rel].empty());
  }
}

}  // namespace
}  // namespace penwick::ipc
