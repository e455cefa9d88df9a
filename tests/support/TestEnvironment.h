// What tests need of the process environment, the same on POSIX and on Windows: setting and
// clearing environment variables, and a scratch directory of their own. Not thread-safe: the
// environment is process-wide, so tests that change it run their cases one after another.
#ifndef KOLV_TEST_ENVIRONMENT_H
#define KOLV_TEST_ENVIRONMENT_H

#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>

namespace kolv_test {

// The value of the variable; nullopt when it is not set.
inline std::optional<std::string> GetEnv(const char* name) {
  const char* value = getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

// Whether a variable can be set to the empty text. The Windows runtime cannot hold such a
// variable: setting one to "" removes it, so cases about a set but empty value are POSIX-only.
#if defined(_WIN32)
inline constexpr bool kEnvKeepsEmptyValues = false;
#else
inline constexpr bool kEnvKeepsEmptyValues = true;
#endif

// Whether "/resources/XMpLant/" (the home that an empty entry of QABInstallPath names, relative
// to the root of the file system) exists on this machine. A test cannot create it safely, so
// cases whose list holds an empty entry assume it is absent and are skipped where it exists.
inline bool RootHomeExists() {
#if defined(_WIN32)
  return std::filesystem::exists("\\resources\\XMpLant\\");
#else
  return std::filesystem::exists("/resources/XMpLant/");
#endif
}

// The separator that the library writes in the paths it composes.
#if defined(_WIN32)
inline constexpr char kPathSeparator[] = "\\";
#else
inline constexpr char kPathSeparator[] = "/";
#endif

// What a program of this build printed, with the separator of the paths it composes written
// "/", as the documentation shows them. On Windows that turns every backslash into "/": a
// backslash alone outside double quotes, an escaped one (doubled) inside them. Elsewhere the
// text is returned as it is.
inline std::string WithSlashSeparators(const std::string& output) {
#if defined(_WIN32)
  std::string text;
  bool quoted = false;
  for (std::size_t i = 0; i < output.size(); ++i) {
    const char c = output[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (c == '\\' && quoted && i + 1 < output.size()) {
      const char next = output[++i];
      text += next == '\\' ? std::string("/") : std::string{c, next};
      continue;
    } else if (c == '\\') {
      text += '/';
      continue;
    }
    text += c;
  }
  return text;
#else
  return output;
#endif
}

// Removes the variable; nothing happens when it is not set. Throws std::runtime_error when the
// runtime refuses.
inline void UnsetEnv(const char* name) {
#if defined(_WIN32)
  const bool done = _putenv_s(name, "") == 0;
#else
  const bool done = unsetenv(name) == 0;
#endif
  if (!done) {
    throw std::runtime_error(std::string("cannot unset environment variable ") + name);
  }
}

// Sets the variable to value, or removes it when value is nullopt (and, on Windows, when it is
// empty: see kEnvKeepsEmptyValues). Throws std::runtime_error when the runtime refuses.
inline void SetEnv(const char* name, const std::optional<std::string>& value) {
  if (!value) {
    UnsetEnv(name);
    return;
  }
#if defined(_WIN32)
  const bool done = _putenv_s(name, value->c_str()) == 0;
#else
  const bool done = setenv(name, value->c_str(), 1) == 0;
#endif
  if (!done) {
    throw std::runtime_error(std::string("cannot set environment variable ") + name);
  }
}

// Remembers a variable's state on construction and restores it on destruction, so that a test
// may change the variable freely.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name) : name_(name), saved_(GetEnv(name)) {}
  // Remembers the variable, then sets it to value (nullopt: removes it).
  ScopedEnv(const char* name, const std::optional<std::string>& value) : ScopedEnv(name) {
    SetEnv(name, value);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    try {
      SetEnv(name_, saved_);
    } catch (const std::runtime_error&) {
      // A destructor must not throw; the variable keeps the test's value.
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// A new, empty directory under the system's temporary directory, removed with everything in it
// on destruction. Throws std::filesystem::filesystem_error when it cannot be created.
class TemporaryDirectory {
 public:
  explicit TemporaryDirectory(const std::string& prefix = "kolv-test") : path_(Create(prefix)) {}
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

 private:
  // create_directory reports whether it made the directory, so a name that another process
  // took first is never shared; the clock and a counter make a clash unlikely to begin with.
  static std::filesystem::path Create(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    const auto base = std::filesystem::temp_directory_path();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (;;) {
      const auto candidate =
          base / (prefix + "-" + std::to_string(stamp) + "-" + std::to_string(++counter));
      if (std::filesystem::create_directory(candidate)) {
        return candidate;
      }
    }
  }

  const std::filesystem::path path_;
};

}  // namespace kolv_test

#endif
