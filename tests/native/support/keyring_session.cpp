// keyring_session.cpp: starting, driving and stopping the private daemons.
#include "support/keyring_session.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace stowra::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPassword = "stowra-test-keyring";
constexpr const char* kSecretBus = "org.freedesktop.secrets";
constexpr const char* kSecretPath = "/org/freedesktop/secrets";
constexpr const char* kServiceInterface = "org.freedesktop.Secret.Service";

[[noreturn]] void failure(const std::string& what) { throw std::runtime_error("keyring session: " + what); }

std::string take_error(GError* error) {
  std::string text = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return text;
}

// Forks and execs `argv` with exactly `env`; stdin from `stdin_fd` (or
// /dev/null), stdout into `stdout_fd` (or the log), stderr into the log.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdin_fd, int stdout_fd,
            const fs::path& log) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int log_fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int null_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    ::dup2(stdin_fd >= 0 ? stdin_fd : null_fd, 0);
    ::dup2(stdout_fd >= 0 ? stdout_fd : log_fd, 1);
    ::dup2(log_fd, 2);
    ::setpgid(0, 0);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
  }
  if (log_fd >= 0) ::close(log_fd);
  if (null_fd >= 0) ::close(null_fd);
  if (pid < 0) failure("fork failed");
  return pid;
}

template <typename Ready>
void wait_until(Ready ready, const char* what) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > deadline) failure(std::string("timed out waiting for ") + what);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

struct KeyringSession::Bus {
  GDBusConnection* connection = nullptr;

  GVariant* call(const char* path, const char* interface, const char* method, GVariant* args, const char* reply) {
    GError* error = nullptr;
    GVariant* result = g_dbus_connection_call_sync(connection, kSecretBus, path, interface, method, args,
                                                   reply ? G_VARIANT_TYPE(reply) : nullptr, G_DBUS_CALL_FLAGS_NONE,
                                                   10000, nullptr, &error);
    if (result == nullptr) failure(std::string(method) + ": " + take_error(error));
    return result;
  }
};

KeyringSession::KeyringSession(Kind kind) {
  std::string templ = (fs::temp_directory_path() / "stowra-keyring-XXXXXX").string();
  if (::mkdtemp(templ.data()) == nullptr) failure("mkdtemp failed");
  root_ = templ;
  try {
    for (const char* sub : {"home", "home/.local/share", "home/.config", "home/.cache", "run"})
      fs::create_directories(root_ / sub);
    fs::permissions(root_ / "run", fs::perms::owner_all, fs::perm_options::replace);
    start_bus();
    if (kind == Kind::keyring) start_keyring();
  } catch (...) {
    cleanup();
    throw;
  }
}

KeyringSession::~KeyringSession() { cleanup(); }

void KeyringSession::cleanup() {
  if (bus_ != nullptr) {
    g_dbus_connection_close_sync(bus_->connection, nullptr, nullptr);
    g_object_unref(bus_->connection);
    delete bus_;
    bus_ = nullptr;
  }
  stop_child(keyring_pid_);
  stop_child(bus_pid_);
  std::error_code ec;
  if (!root_.empty()) fs::remove_all(root_, ec);
  root_.clear();
}

void KeyringSession::stop_child(pid_t& pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  pid = -1;
}

void KeyringSession::start_bus() {
  // Our own configuration: a session-type bus that activates nothing, so a
  // missing keyring really means "no Secret Service".
  const fs::path config = root_ / "bus.conf";
  std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig><type>session</type><listen>unix:dir="
                        << (root_ / "run").string()
                        << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                           "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                           "<allow own=\"*\"/></policy></busconfig>\n";
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) failure("pipe failed");
  bus_pid_ = spawn({"/usr/bin/dbus-daemon", "--config-file=" + config.string(), "--nofork", "--nopidfile",
                    "--print-address=1"},
                   {"PATH=/usr/bin:/bin", "HOME=" + (root_ / "home").string()}, -1, out[1], root_ / "dbus.log");
  ::close(out[1]);
  std::string line;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
  ::close(out[0]);
  if (line.empty()) failure("dbus-daemon printed no address");
  bus_address_ = line;

  GError* error = nullptr;
  const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                       G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  GDBusConnection* connection =
      g_dbus_connection_new_for_address_sync(bus_address_.c_str(), flags, nullptr, nullptr, &error);
  if (connection == nullptr) failure("cannot connect to the private bus: " + take_error(error));
  bus_ = new Bus{connection};
}

void KeyringSession::start_keyring() {
  const fs::path home = root_ / "home";
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) failure("pipe failed");
  keyring_pid_ = spawn({"/usr/bin/gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"},
                       {"PATH=/usr/bin:/bin", "HOME=" + home.string(),
                        "XDG_DATA_HOME=" + (home / ".local/share").string(),
                        "XDG_CONFIG_HOME=" + (home / ".config").string(),
                        "XDG_CACHE_HOME=" + (home / ".cache").string(),
                        "XDG_RUNTIME_DIR=" + (root_ / "run").string(), "DBUS_SESSION_BUS_ADDRESS=" + bus_address_},
                       in[0], -1, root_ / "keyring.log");
  ::close(in[0]);
  const std::string password = kPassword;
  if (::write(in[1], password.data(), password.size()) != static_cast<ssize_t>(password.size()))
    failure("cannot hand the password to gnome-keyring-daemon");
  ::close(in[1]);

  wait_until(
      [&] {
        GVariant* owned = g_dbus_connection_call_sync(
            bus_->connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", kSecretBus), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
        gboolean has = FALSE;
        if (owned != nullptr) {
          g_variant_get(owned, "(b)", &has);
          g_variant_unref(owned);
        }
        return has == TRUE;
      },
      "gnome-keyring-daemon on the bus");
  wait_until([&] { return default_collection() != "/" && !is_locked(); }, "an unlocked login collection");
}

std::string KeyringSession::default_collection() {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus_->connection, kSecretBus, kSecretPath, kServiceInterface,
                                                "ReadAlias", g_variant_new("(s)", "default"), G_VARIANT_TYPE("(o)"),
                                                G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (reply == nullptr) {
    g_error_free(error);
    return "/";
  }
  const gchar* path = nullptr;
  g_variant_get(reply, "(&o)", &path);
  std::string result = path;
  g_variant_unref(reply);
  return result;
}

std::string KeyringSession::open_plain_session() {
  GVariant* reply = bus_->call(kSecretPath, kServiceInterface, "OpenSession",
                               g_variant_new("(sv)", "plain", g_variant_new_string("")), "(vo)");
  GVariant* output = nullptr;
  const gchar* path = nullptr;
  g_variant_get(reply, "(v&o)", &output, &path);
  std::string session = path;
  g_variant_unref(output);
  g_variant_unref(reply);
  return session;
}

void KeyringSession::lock() {
  const std::string collection = default_collection();
  const char* paths[] = {collection.c_str()};
  g_variant_unref(bus_->call(kSecretPath, kServiceInterface, "Lock",
                             g_variant_new("(@ao)", g_variant_new_objv(paths, 1)), "(aoo)"));
}

void KeyringSession::unlock() {
  const std::string session = open_plain_session();
  const std::string password = kPassword;
  GVariant* master = g_variant_new(
      "(o@ay@ays)", session.c_str(), g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
      g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password.data(), password.size(), 1), "text/plain");
  g_variant_unref(bus_->call(kSecretPath, "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface",
                             "UnlockWithMasterPassword",
                             g_variant_new("(o@(oayays))", default_collection().c_str(), master), "()"));
}

bool KeyringSession::is_locked() {
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(
      bus_->connection, kSecretBus, default_collection().c_str(), "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", "org.freedesktop.Secret.Collection", "Locked"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
  if (reply == nullptr) {
    g_error_free(error);
    return true;
  }
  GVariant* value = nullptr;
  g_variant_get(reply, "(v)", &value);
  const bool locked = g_variant_get_boolean(value);
  g_variant_unref(value);
  g_variant_unref(reply);
  return locked;
}

namespace {

GVariant* item_attributes(std::string_view service, std::string_view account) {
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
  g_variant_builder_add(&builder, "{ss}", "service", std::string(service).c_str());
  g_variant_builder_add(&builder, "{ss}", "account", std::string(account).c_str());
  return g_variant_builder_end(&builder);
}

}  // namespace

int KeyringSession::item_count(std::string_view service, std::string_view account) {
  GVariant* reply = bus_->call(kSecretPath, kServiceInterface, "SearchItems",
                               g_variant_new("(@a{ss})", item_attributes(service, account)), "(aoao)");
  GVariant* unlocked = g_variant_get_child_value(reply, 0);
  GVariant* locked = g_variant_get_child_value(reply, 1);
  const int count = static_cast<int>(g_variant_n_children(unlocked) + g_variant_n_children(locked));
  g_variant_unref(unlocked);
  g_variant_unref(locked);
  g_variant_unref(reply);
  return count;
}

std::optional<std::string> KeyringSession::read_item(std::string_view service, std::string_view account) {
  GVariant* reply = bus_->call(kSecretPath, kServiceInterface, "SearchItems",
                               g_variant_new("(@a{ss})", item_attributes(service, account)), "(aoao)");
  GVariant* unlocked = g_variant_get_child_value(reply, 0);
  g_variant_unref(reply);
  if (g_variant_n_children(unlocked) != 1) {
    g_variant_unref(unlocked);
    return std::nullopt;
  }
  const std::string session = open_plain_session();
  GVariant* secrets = bus_->call(kSecretPath, kServiceInterface, "GetSecrets",
                                 g_variant_new("(@ao@o)", unlocked, g_variant_new_object_path(session.c_str())),
                                 "(a{o(oayays)})");
  GVariant* map = g_variant_get_child_value(secrets, 0);
  std::optional<std::string> result;
  if (g_variant_n_children(map) == 1) {
    GVariant* entry = g_variant_get_child_value(map, 0);      // {o(oayays)}
    GVariant* secret = g_variant_get_child_value(entry, 1);   // (oayays)
    GVariant* value = g_variant_get_child_value(secret, 2);   // ay
    gsize length = 0;
    const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(value, &length, 1));
    result = std::string(bytes, length);
    g_variant_unref(value);
    g_variant_unref(secret);
    g_variant_unref(entry);
  }
  g_variant_unref(map);
  g_variant_unref(secrets);
  return result;
}

void KeyringSession::store_item(std::string_view service, std::string_view account, std::string_view secret) {
  const std::string session = open_plain_session();
  GVariantBuilder props;
  g_variant_builder_init(&props, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Item.Label",
                        g_variant_new_string(std::string(account).c_str()));
  g_variant_builder_add(&props, "{sv}", "org.freedesktop.Secret.Item.Attributes", item_attributes(service, account));
  GVariant* value = g_variant_new("(o@ay@ays)", session.c_str(), g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
                                  g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, secret.data(), secret.size(), 1),
                                  "application/octet-stream");
  g_variant_unref(bus_->call(default_collection().c_str(), "org.freedesktop.Secret.Collection", "CreateItem",
                             g_variant_new("(@a{sv}@(oayays)b)", g_variant_builder_end(&props), value, TRUE), "(oo)"));
}

}  // namespace stowra::testing
