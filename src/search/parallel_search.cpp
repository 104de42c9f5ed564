// Sections: what one document gives; the search threads; the writing
// thread; the merge in tree order.
#include "search/parallel_search.hpp"

#include <condition_variable>
#include <deque>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "search/grouped_writes.hpp"
#include "search/search.hpp"

namespace penwick::search {
namespace {

// Text of changed documents that may wait for the writing thread; past it
// the search threads wait, so a first search keeps memory bounded.
constexpr std::size_t pending_bytes_limit = 64 << 20;

// Counts added at positions in any order, summed over the positions before
// one: a Fenwick tree, both in logarithmic time.
class PrefixSums {
 public:
  explicit PrefixSums(std::size_t size) : tree_(size + 1) {}

  void add(std::size_t position, std::uint64_t count) {
    for (std::size_t i = position + 1; i < tree_.size(); i += i & (~i + 1)) tree_[i] += count;
  }

  [[nodiscard]] std::uint64_t sum_before(std::size_t position) const {
    std::uint64_t sum = 0;
    for (std::size_t i = position; i > 0; i -= i & (~i + 1)) sum += tree_[i];
    return sum;
  }

 private:
  std::vector<std::uint64_t> tree_;
};

// What the search threads found in one document.
struct Found {
  bool ready = false;
  std::optional<std::string> error;
  std::uint64_t count = 0;
  // The texts that hold occurrences, copied while the page may still need
  // them; `kept` false once the page is full before the document, when only
  // `count` matters.
  bool kept = false;
  std::vector<std::pair<std::string, std::size_t>> texts;
};

struct Pending {
  std::size_t index;  // in the scope
  std::unique_ptr<DocumentRows> rows;
};

struct Failure {
  std::size_t index;
  std::string error;
};

class ParallelSearch {
 public:
  ParallelSearch(database::Connection& writer, const fs::path& index_folder, WriterLock& writer_lock,
                 std::span<const ScopeDocument> documents, const Query& query, std::uint64_t offset)
      : writer_(writer),
        index_folder_(index_folder),
        documents_(documents),
        query_(query),
        offset_(offset),
        writer_lock_(writer_lock),
        found_(documents.size()),
        counted_before_(documents.size()) {}

  std::expected<model::SearchResult, std::string> run(std::size_t threads) {
    // Holding the writer lock, this search is the only one that may change
    // the search rows: the blocks that may hold the query are selected once
    // for every thread, here, while the threads start.
    auto sole = writer_lock_.held();
    if (!sole) return std::unexpected(sole.error());
    std::promise<LibraryIds> selecting;
    if (*sole) library_ids_ = selecting.get_future().share();
    // The calling thread searches too, then merges what all found.
    std::vector<std::thread> searching;
    for (std::size_t i = 1; i < threads; ++i) searching.emplace_back([this] { guarded([this] { search_documents(); }); });
    if (*sole) {
      // A crash here reaches the threads, which end the search with it.
      try {
        selecting.set_value(library_candidates(writer_, query_));
      } catch (...) {
        selecting.set_exception(std::current_exception());
      }
    }
    guarded([this] { search_documents(); });
    merge();
    for (std::thread& thread : searching) thread.join();
    {
      std::lock_guard lock(mutex_);
      pending_closed_ = true;
    }
    pending_changed_.notify_all();
    if (writing_) writing_->join();  // no search thread is left to start it
    if (crash_) std::rethrow_exception(crash_);
    std::optional<Failure> failure = std::move(merge_failure_);
    const bool write_ends = write_failure_ && ends_the_search(write_failure_->error);
    if (write_ends && (!failure || write_failure_->index < failure->index)) failure = std::move(write_failure_);
    if (failure) return std::unexpected(std::move(failure->error));
    return std::move(result_);
  }

 private:
  // ---- One document ----

  // Checks the stamp, finds the candidate texts in the index when it is
  // current, else in the text just read, which then waits for the writer.
  Found search_document(DocumentIndex& index, CandidateTexts& candidates, std::size_t position, bool keep) {
    const ScopeDocument& document = documents_[position];
    Found found;
    auto failed = [&](std::string error) {
      found.error = std::move(error);
      return std::move(found);
    };
    auto checked = index.check(document);
    if (!checked) return failed(checked.error());
    model::SearchResult counted;
    found.kept = keep;
    const TakeText take = [&](std::string_view text, std::size_t at) {
      const std::uint64_t before = counted.total;
      collect_hits(text, query_.text, at, document.item, std::numeric_limits<std::uint64_t>::max(), counted);
      if (found.kept && counted.total > before) found.texts.emplace_back(text, at);
    };
    if (checked->current_longline) {
      if (auto taken = candidates.of_document(document, *checked->current_longline, take); !taken) {
        return failed(taken.error());
      }
    } else {
      auto rows = read_document_rows(document, std::move(checked->stamp));
      if (!rows) return failed(rows.error());
      // A new document's blocks are all written: their terms are worked out
      // here rather than on the writing thread. A changed one keeps most of
      // its blocks, so the writer finds the few it needs.
      if (!checked->indexed) (*rows)->compute_terms();
      candidate_texts(**rows, query_, take);
      hand_to_writer({position, std::move(*rows)});
    }
    // The index hands a document's blocks in the order of their rows.
    std::ranges::sort(found.texts, {}, &std::pair<std::string, std::size_t>::second);
    found.count = counted.total;
    return found;
  }

  // ---- Search threads ----

  void search_documents() {
    // The calling thread has opened the file and made its tables.
    auto connection = open_reader(index_folder_, search_busy_timeout);
    std::optional<std::string> opened_error;
    if (!connection) opened_error = connection.error();
    // One read transaction for all the thread's documents: beginning one
    // per statement on several connections at once makes them queue on the
    // log's read locks. Its snapshot may miss a document another process
    // refreshes meanwhile; that document then reads as changed and is
    // taken from its file, which gives the same rows.
    std::optional<database::Transaction> reading;
    if (!opened_error) {
      auto begun = database::Transaction::begin(*connection, "BEGIN DEFERRED");
      if (!begun) opened_error = begun.error();
      else reading.emplace(std::move(*begun));
    }
    std::optional<DocumentIndex> index;
    std::optional<CandidateTexts> candidates;
    if (!opened_error) {
      index.emplace(*connection);
      candidates.emplace(*connection, query_, Reading::one_snapshot, library_ids_);
    }
    for (std::optional<Claimed> claimed = claim(); claimed; claimed = claim()) {
      std::vector<Found> founds;
      for (std::size_t position = claimed->first; position < claimed->end; ++position) {
        if (opened_error) {
          founds.push_back({.error = opened_error});
        } else {
          founds.push_back(search_document(*index, *candidates, position, claimed->keep));
        }
      }
      publish(claimed->first, std::move(founds));
    }
  }

  // Documents are claimed and published a few at a time: each claim and
  // publication takes the lock and wakes the merge.
  static constexpr std::size_t claimed_at_once = 8;

  struct Claimed {
    std::size_t first;
    std::size_t end;
    bool keep;  // whether the page may need the documents' texts
  };

  // The next documents in tree order, none once all are taken or the search
  // has failed. Their texts are not kept once the documents before them that
  // are counted already hold the page's last occurrence: the merge, which
  // goes in order and may lag, would only learn that later, and every text
  // kept meanwhile is copied for nothing.
  std::optional<Claimed> claim() {
    std::lock_guard lock(mutex_);
    if (stopped_ || claimed_ == documents_.size()) return std::nullopt;
    const std::size_t first = claimed_;
    claimed_ = std::min(documents_.size(), first + claimed_at_once);
    const std::uint64_t before = counted_before_.sum_before(first);
    return Claimed{first, claimed_, before < offset_ || before - offset_ < page_hits};
  }

  void publish(std::size_t first, std::vector<Found> founds) {
    {
      std::lock_guard lock(mutex_);
      for (std::size_t i = 0; i < founds.size(); ++i) {
        Found& found = founds[i];
        found.ready = true;
        if (found.error) stopped_ = true;
        counted_before_.add(first + i, found.count);
        found_[first + i] = std::move(found);
      }
    }
    found_changed_.notify_all();
  }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    found_changed_.notify_all();
  }

  // Runs a thread's work; an exception ends the search and is thrown again
  // on the calling thread, where the task boundary reports it.
  template <typename Work>
  void guarded(Work work) {
    try {
      work();
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!crash_) crash_ = std::current_exception();
      stopped_ = true;
      crashed_ = true;
      found_changed_.notify_all();
      pending_changed_.notify_all();
    }
  }

  // ---- Writing thread ----

  // Queues the rows for the writing thread, started with the first changed
  // document (a search of a current index writes nothing, and a thread costs
  // its start); drops them when another search holds the writer lock, or
  // the lock cannot be tried.
  void hand_to_writer(Pending pending) {
    if (library_ids_) library_ids_->wait();
    const std::size_t bytes = pending.rows->text.size();
    std::unique_lock lock(mutex_);
    if (!writing_) {
      auto held = writer_lock_.held();
      if (!held || !*held) return;
      writing_.emplace([this] { guarded([this] { write_changed(); }); });
    }
    pending_changed_.wait(lock, [&] { return pending_bytes_ < pending_bytes_limit || pending_.empty() || crashed_; });
    pending_bytes_ += bytes;
    pending_.push_back(std::move(pending));
    lock.unlock();
    pending_changed_.notify_all();
  }

  // Writes the changed documents in the order they were handed over, in
  // groups (grouped_writes.hpp); after a failure the rest are dropped, and
  // nothing more is written. A group is committed when it is due even while
  // no document comes, so it never holds the write lock for long.
  void write_changed() {
    // A failure here drops every document handed over, as a failed write
    // drops those after it.
    if (auto cached = use_writer_cache(writer_); !cached) write_failed(0, cached.error());
    DocumentIndex index(writer_);
    GroupedWriter group(writer_, index);
    std::size_t group_first = 0;  // the earliest document of the open group, in the scope
    auto commit = [&](Done committed) {
      if (!committed) write_failed(group_first, committed.error());
    };
    for (;;) {
      Pending pending;
      {
        std::unique_lock lock(mutex_);
        const auto ready = [&] { return !pending_.empty() || pending_closed_ || crashed_; };
        if (const auto due = group.due()) {
          pending_changed_.wait_until(lock, *due, ready);
        } else {
          pending_changed_.wait(lock, ready);
        }
        if (crashed_) return;
        if (pending_.empty()) {
          lock.unlock();
          if (!write_failure_) commit(pending_closed_ ? group.finish() : group.commit_when_due());
          if (pending_closed_) return;
          continue;
        }
        pending = std::move(pending_.front());
        pending_.pop_front();
        pending_bytes_ -= pending.rows->text.size();
      }
      pending_changed_.notify_all();
      if (write_failure_) continue;
      group_first = group.due() ? std::min(group_first, pending.index) : pending.index;
      if (auto written = group.write(*pending.rows); !written) {
        write_failed(pending.index, written.error());
        continue;
      }
      commit(group.commit_when_due());
    }
  }

  // Keeps the first failure; only a damaged file ends the search
  // (`ends_the_search`).
  void write_failed(std::size_t index, std::string error) {
    if (write_failure_) return;
    write_failure_ = Failure{index, std::move(error)};
    if (ends_the_search(write_failure_->error)) stop();
  }

  // ---- Merge ----

  // Takes what was found document by document in tree order and collects it
  // into the result as the search on one thread would.
  void merge() {
    for (std::size_t position = 0; position < documents_.size(); ++position) {
      Found found;
      {
        std::unique_lock lock(mutex_);
        found_changed_.wait(lock, [&] { return found_[position].ready || (stopped_ && position >= claimed_) || crashed_; });
        if (!found_[position].ready) return;
        found = std::move(found_[position]);
      }
      if (found.error) {
        merge_failure_ = Failure{position, std::move(*found.error)};
        return;
      }
      if (found.kept) {
        for (const auto& [text, at] : found.texts) {
          collect_hits(text, query_.text, at, documents_[position].item, offset_, result_);
        }
      } else {
        result_.total += found.count;  // the page was full before this document
      }
    }
  }

  database::Connection& writer_;
  const fs::path& index_folder_;
  const std::span<const ScopeDocument> documents_;
  const Query& query_;
  const std::uint64_t offset_;
  // When selected once for every thread, on the writing connection: the
  // writing thread starts only once they are.
  std::optional<SharedLibraryIds> library_ids_;

  std::mutex mutex_;
  // Guarded by `mutex_`:
  WriterLock& writer_lock_;
  std::condition_variable found_changed_;
  std::condition_variable pending_changed_;
  std::vector<Found> found_;
  PrefixSums counted_before_;  // occurrences of the documents counted so far
  std::size_t claimed_ = 0;
  bool stopped_ = false;
  bool crashed_ = false;
  std::exception_ptr crash_;
  std::deque<Pending> pending_;
  std::size_t pending_bytes_ = 0;
  bool pending_closed_ = false;
  std::optional<std::thread> writing_;

  std::optional<Failure> write_failure_;  // the writing thread's until it is joined
  std::optional<Failure> merge_failure_;  // the calling thread's
  model::SearchResult result_;            // the calling thread's
};

}  // namespace

std::expected<model::SearchResult, std::string> parallel_search(database::Connection& writer,
                                                               const fs::path& index_folder, WriterLock& lock,
                                                               std::span<const ScopeDocument> documents,
                                                               const Query& query, std::uint64_t offset,
                                                               std::size_t threads) {
  ParallelSearch search(writer, index_folder, lock, documents, query, offset);
  return search.run(threads);
}

}  // namespace penwick::search
