/*
 * Plays the host for the plug-in under test and records what the plug-in calls. The constructor
 * fills the function table with entries that note an unexpected call, then puts the working
 * callbacks over some of them. Callbacks get no host pointer, so they find their TestHost through
 * a thread-local variable that the constructor sets and the destructor restores. Scan sets the
 * input range the callbacks check against, runs the plug-in and hands over the recorded events;
 * Streams then checks their order and folds them into streams.
 */
#include "test_host.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace unreal_test {

namespace {

// Hosts can nest on a thread: each one remembers its predecessor, so they must be destroyed in
// reverse order of creation, on the thread that made them.
thread_local TestHost* current_host = nullptr;
constexpr int kTableEntries = 64;

// Aborts after noting the failure, because there is no host a reference could be returned to.
TestHost& Host() {
  if (current_host == nullptr) {
    ADD_FAILURE() << "host call without a host";
    std::abort();
  }
  return *current_host;
}

// A text and its terminating zero, cut to fit the plug-in's limit unless the host writes texts
// whole.
void WriteText(char16_t* result, const std::u16string& text) {
  // The cut leaves one unit for the terminating zero. With whole_texts nothing is limited here, so
  // the buffer must hold text.size() + 1 units.
  const size_t length =
      Host().whole_texts ? text.size() : std::min<size_t>(text.size(), kHostTextUnits - 1);
  std::copy_n(text.data(), length, result);
  result[length] = 0;
}

// Null for a position outside the command; the callers turn that into an empty text.
const CodecCommand* CodecAt(void* command, int32_t position) {
  auto* codecs = static_cast<Command*>(command);
  if (position < 0 || position >= static_cast<int32_t>(codecs->size())) return nullptr;
  return &(*codecs)[static_cast<size_t>(position)];
}

}  // namespace

struct HostEntries {
  // One instantiation per table index, since a plain function pointer carries no other hint of
  // which slot was called.
  template <int N>
  static void Unexpected() {
    Host().unexpected_entries.push_back(N);
  }

  static void GetCodecName(char16_t* result, void* command, int32_t position, void* unused) {
    TestHost& host = Host();
    ++host.codec_name_requests;
    EXPECT_EQ(unused, nullptr);
    EXPECT_EQ(command, &host.command);
    if (host.endless_codec_names) return WriteText(result, u"unknown");
    const CodecCommand* codec = CodecAt(command, position);
    WriteText(result, codec ? codec->name : u"");
  }

  static void GetCodecParameter(char16_t* result, void* command, int32_t position,
                                const char16_t* name) {
    EXPECT_EQ(command, &Host().command);
    const CodecCommand* codec = CodecAt(command, position);
    std::u16string value;
    if (codec != nullptr) {
      for (const auto& [key, text] : codec->params) {
        // There is no early exit, so the last of several parameters with the same name wins. A
        // missing one gives an empty text.
        if (key == name) value = text;
      }
    }
    WriteText(result, value);
  }

  static void RegisterNestedStream(int32_t instance, int64_t offset, int32_t stored,
                                   int32_t decoded, const char16_t* codec, int32_t zero1,
                                   int32_t zero2) {
    Host().events_.push_back({Event::Kind::kNested, instance, codec, offset, stored, decoded, 0, 0,
                              zero1 == 0 && zero2 == 0});
  }

  static uint32_t HashBuffer(const char16_t* method, const void* data, int32_t size, void* digest,
                             int32_t digest_size) {
    TestHost& host = Host();
    ++host.hash_calls;
    EXPECT_EQ(std::u16string(method), u"sha1");
    EXPECT_EQ(digest_size, 20);
    const auto* bytes = static_cast<const uint8_t*>(data);
    EXPECT_GE(bytes, host.input_);
    EXPECT_LE(bytes + size, host.input_ + host.available_);
    // Recorded before the hash_fails exit, so a refused hash still shows up among the events and
    // in hash_calls.
    host.events_.push_back({Event::Kind::kHash, 0, method, bytes - host.input_, size});
    // The digest stays unwritten. kHashFalse is 0xABCD0100: its low byte is 0 but the whole value
    // is not, so a caller that tests all 32 bits would take it for true.
    if (host.hash_fails) return TestHost::kHashFalse;
    unsigned length = 0;
    EXPECT_EQ(EVP_Digest(data, static_cast<size_t>(size), static_cast<unsigned char*>(digest),
                         &length, EVP_sha1(), nullptr),
              1);
    return TestHost::kHashTrue;
  }

  static void LogStream(const char16_t* codec, int64_t position, int32_t stored, int32_t decoded) {
    Host().events_.push_back({Event::Kind::kLog, 0, codec, position, stored, decoded});
  }

  static int32_t RegisterResource(const void* bytes, int32_t count) {
    TestHost& host = Host();
    const auto* begin = static_cast<const uint8_t*>(bytes);
    // The bytes are copied, so the caller's buffer may go away. The id follows from the place in
    // the list: the first resource gets 700, the second 701.
    host.resources.emplace_back(begin, begin + count);
    return TestHost::kFirstResourceId + static_cast<int32_t>(host.resources.size()) - 1;
  }

  // Handed to Scan1 directly and not through the table, as is Add. The pointer must lie in the
  // scanned input, because it is recorded as an offset into it.
  static void Output(int32_t instance, const uint8_t* bytes, int32_t count) {
    TestHost& host = Host();
    EXPECT_GE(bytes, host.input_);
    EXPECT_LE(bytes + count, host.input_ + host.available_);
    host.events_.push_back({Event::Kind::kOutput, instance, u"", bytes - host.input_, count});
  }

  static void Add(int32_t instance, StreamInfo* info, const char16_t* codec, void* unused) {
    Host().events_.push_back({Event::Kind::kAdd, instance, codec, info->position, info->stored_size,
                              info->decoded_size, info->resource_id, info->reserved,
                              unused == nullptr});
  }

  template <int... N>
  static void FillUnexpected(std::vector<void*>& table, std::integer_sequence<int, N...>) {
    ((table[N] = reinterpret_cast<void*>(&Unexpected<N>)), ...);
  }
};

TestHost::TestHost() : table_(kTableEntries), previous_(current_host) {
  // Has to come before the assignments below, as it overwrites every slot.
  HostEntries::FillUnexpected(table_, std::make_integer_sequence<int, kTableEntries>());
  table_[1] = reinterpret_cast<void*>(&HostEntries::GetCodecName);
  table_[2] = reinterpret_cast<void*>(&HostEntries::GetCodecParameter);
  table_[3] = reinterpret_cast<void*>(&HostEntries::RegisterNestedStream);
  table_[8] = reinterpret_cast<void*>(&HostEntries::HashBuffer);
  table_[33] = reinterpret_cast<void*>(&HostEntries::LogStream);
  table_[42] = reinterpret_cast<void*>(&HostEntries::RegisterResource);
  current_host = this;
}

TestHost::~TestHost() {
  // Checked on destruction, so every test that makes a host gets this check without asking for it.
  EXPECT_TRUE(unexpected_entries.empty()) << "the plug-in called host entries it should not";
  current_host = previous_;
}

int32_t TestHost::Init(PluginLibrary& plugin, Command new_command) {
  // Stored before the call because the plug-in is given the member's address, which the codec
  // callbacks compare with the pointer they receive.
  command = std::move(new_command);
  return plugin.Init(&command, reinterpret_cast<void*>(0x5EED), funcs());
}

std::vector<Event> TestHost::Scan(PluginLibrary& plugin, const GuardedBuffer& input, int64_t size,
                                  int32_t instance) {
  events_.clear();
  // The callbacks turn pointers into offsets from input_ and check them against available_, so
  // both must be set before Scan1 runs.
  input_ = input.data();
  available_ = input.size();
  const PrecompBool result = plugin.Scan1(instance, input.data(), size, input.size(),
                                          &HostEntries::Output, &HostEntries::Add, funcs());
  EXPECT_EQ(result, 0);
  return std::exchange(events_, {});
}

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text)
    out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

void PrintTo(const Event& event, std::ostream* out) {
  // Indexed by Event::Kind, so the order must match the enumerators.
  static const char* const kNames[] = {"output", "log", "add", "nested", "hash"};
  *out << kNames[static_cast<int>(event.kind)] << "(" << event.instance << ", \""
       << Narrow(event.codec) << "\", " << event.position << ", " << event.stored << ", "
       << event.decoded << ", id " << event.resource_id << ")";
}

void PrintTo(const Stream& stream, std::ostream* out) {
  *out << "\"" << Narrow(stream.codec) << "\" (log \"" << Narrow(stream.log_codec) << "\") at "
       << stream.position << " stored " << stream.stored << " decoded " << stream.decoded << " id "
       << stream.resource_id;
  for (const Nested& n : stream.nested) {
    *out << " [nested \"" << Narrow(n.codec) << "\" +" << n.offset << " " << n.stored << "/"
         << n.decoded << "]";
  }
}

// Here the log carries the format's name and the add call the codec; for MethodStream both carry
// the method.
Stream Ue3Stream(const std::u16string& codec, int64_t position, int32_t stored, int32_t decoded) {
  return {codec, u"ue3", position, stored, decoded, -1};
}

Stream MethodStream(const std::u16string& method, int64_t position, int32_t stored,
                    int32_t decoded) {
  return {method, method, position, stored, decoded, -1};
}

Stream AesStream(const std::u16string& log_codec, int64_t position, int32_t size,
                 int32_t resource_id, std::vector<Nested> nested) {
  return {u"aes", log_codec, position, size, size, resource_id, std::move(nested)};
}

std::vector<Stream> Streams(const std::vector<Event>& events, int32_t instance) {
  std::vector<Stream> streams;
  // A round uses up one event for a hash or a nested stream, two for log and add, and three when
  // an output comes first; i is moved on inside the body for the longer ones.
  for (size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.kind == Event::Kind::kHash) continue;
    if (e.kind == Event::Kind::kNested) {
      EXPECT_TRUE(!streams.empty() && streams.back().codec == u"aes")
          << "nested stream without an aes stream before it";
      EXPECT_EQ(e.instance, instance);
      EXPECT_TRUE(e.extra_args_zero);
      if (!streams.empty())
        streams.back().nested.push_back({e.position, e.stored, e.decoded, e.codec});
      continue;
    }
    const Event* output = nullptr;
    if (e.kind == Event::Kind::kOutput) {
      output = &e;
      ++i;
    }
    // After an output, i already stands on the event that should be the log. Once the order is
    // broken the later events can't be paired, so the streams found so far are returned.
    if (i + 1 >= events.size() || events[i].kind != Event::Kind::kLog ||
        events[i + 1].kind != Event::Kind::kAdd) {
      ADD_FAILURE() << "calls out of order at call " << i;
      return streams;
    }
    const Event& log = events[i];
    const Event& add = events[++i];
    EXPECT_EQ(add.instance, instance);
    EXPECT_EQ(add.reserved, 0);
    EXPECT_TRUE(add.extra_args_zero);
    EXPECT_EQ(log.position, add.position);
    EXPECT_EQ(log.stored, add.stored);
    EXPECT_EQ(log.decoded, add.decoded);
    const bool aes = add.codec == u"aes";
    // Holds in both directions: an aes add without an output fails, and so does an output before
    // another codec.
    EXPECT_EQ(aes, output != nullptr) << "output callback must come exactly before aes reports";
    if (output != nullptr) {
      EXPECT_EQ(output->instance, instance);
      EXPECT_EQ(output->position, add.position);
      EXPECT_EQ(output->stored, add.stored);
    }
    // The id of an aes stream isn't checked here but kept in the stream, for the test to compare.
    if (!aes) {
      EXPECT_EQ(add.resource_id, -1);
    }
    streams.push_back(
        {add.codec, log.codec, add.position, add.stored, add.decoded, add.resource_id});
  }
  return streams;
}

}  // namespace unreal_test
