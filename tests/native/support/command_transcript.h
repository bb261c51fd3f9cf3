// command_transcript.h: runs one command the way the dispatcher does and
// records its events and reply, in the order they happened.
//
//   stowra::testing::Transcript t(states);           // states: a StateRegistry
//   auto lines = t.call(my_commands(), "secret_abort", R"({"input":{"stageId":"x"}})");
//   // lines: {"event * desktop:... {...}", ..., "reply 200 {...}"}
#pragma once

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "app/dispatcher.h"
#include "common/command.h"

namespace stowra::testing {

// Runs one command in process through app::run_call and returns its events and its reply as text
// lines. The nested Emitter and Responder both hand their lines to add, which appends them under
// lock_, so the order of arrival is kept. Every call starts by clearing the lines, so calls on one
// Transcript must not overlap.
class Transcript {
 public:
  explicit Transcript(StateRegistry& states) : services_{states, emitter_, [this]() -> Runtime& { return runtime_; }} {}

  std::vector<std::string> call(std::span<const CommandEntry> table, const std::string& name, const std::string& body) {
    {
      // The lock is released before the command runs. Events and the reply take it again in add,
      // and a std::mutex held by the same thread would deadlock.
      std::lock_guard guard(lock_);
      lines_.clear();
    }
    // Stays null if the table has no such name, and run_call is then given a null handler.
    Handler handler = nullptr;
    for (const auto& entry : table)
      if (entry.name == name) handler = entry.handler;
    app::OnceResponder once(std::make_unique<Responder>(*this));
    app::run_call(app::Route{app::find_command(name), handler},
                  BridgeCall{name, "application/json", body, "main"}, once, services_);
    std::lock_guard guard(lock_);
    return lines_;
  }
  // The reply line alone ("reply <status> <body>").
  std::string reply(std::span<const CommandEntry> table, const std::string& name, const std::string& body) {
    auto lines = call(table, name, body);
    // The last line is the reply as long as the command emits nothing after it.
    return lines.empty() ? std::string() : lines.back();
  }

 private:
  void add(std::string line) {
    std::lock_guard guard(lock_);
    lines_.push_back(std::move(line));
  }
  class Emitter final : public EventEmitter {
   public:
    explicit Emitter(Transcript& t) : t_(t) {}
    void emit(std::string_view target, std::string_view event, std::string payload) override {
      t_.add("event " + std::string(target) + " " + std::string(event) + " " + payload);
    }

   private:
    Transcript& t_;
  };
  // The nested name hides stowra::Responder inside this class, so the base has to be written in
  // full.
  class Responder final : public stowra::Responder {
   public:
    explicit Responder(Transcript& t) : t_(t) {}
    void respond(BridgeReply reply) override {
      t_.add("reply " + std::to_string(reply.status) + " " + reply.body);
    }

   private:
    Transcript& t_;
  };

  std::mutex lock_;
  std::vector<std::string> lines_;
  // Members are destroyed in reverse order, so services_ and runtime_ go before the emitter, the
  // lines and the lock that a running command may use.
  Emitter emitter_{*this};
  Runtime runtime_{RuntimeOptions{.workers = 1, .max_blocking_threads = 2}};
  CommandServices services_;
};

}  // namespace stowra::testing
