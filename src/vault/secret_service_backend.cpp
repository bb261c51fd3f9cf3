// secret_service_backend.cpp: the credential store on the Secret Service
// (gnome-keyring) through libsecret.
//
// Every operation opens its own bus connection and service proxy: nothing is
// cached between calls, so a lock or unlock that happened meanwhile is always
// seen, and the daemon drops the transfer session when the connection closes.
// Nothing here ever asks libsecret to unlock: locked items and collections are
// reported as `locked` before a call that could raise a prompt is made.
#include <libsecret/secret.h>

#include <memory>
#include <mutex>
#include <vector>

#include "vault/credential_backend.h"

namespace stowra::vault {
namespace {

constexpr const char* kSecretBusName = "org.freedesktop.secrets";

// --- owning handles for the GLib types used below -----------------------------

struct GObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct ItemListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};
using ItemList = std::unique_ptr<GList, ItemListFree>;

struct SecretValueUnref {
  void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using SecretValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;

struct HashTableUnref {
  void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using HashTablePtr = std::unique_ptr<GHashTable, HashTableUnref>;

// --- the GError-to-kind table --------------------------------------------------

enum class Category {
  no_entry,          // the item is not there: a read answers none, a delete succeeds
  no_storage_access, // locked, or no usable default collection
  denied,            // the bus or the service refused us access
  platform_failure,  // anything else: the error's own text
  stored_data_bad,
  entry_refused,
  no_store,          // the service does not offer the operation
};

struct ErrorRow {
  GQuark (*domain)();
  gint code;
  Category category;
};

GQuark secret_domain() { return SECRET_ERROR; }
GQuark dbus_domain() { return G_DBUS_ERROR; }
GQuark io_domain() { return G_IO_ERROR; }

const ErrorRow kErrorRows[] = {
    {secret_domain, SECRET_ERROR_IS_LOCKED, Category::no_storage_access},
    {secret_domain, SECRET_ERROR_NO_SUCH_OBJECT, Category::no_entry},
    {secret_domain, SECRET_ERROR_ALREADY_EXISTS, Category::entry_refused},
    {secret_domain, SECRET_ERROR_INVALID_FILE_FORMAT, Category::stored_data_bad},
    {secret_domain, SECRET_ERROR_PROTOCOL, Category::platform_failure},
    {dbus_domain, G_DBUS_ERROR_UNKNOWN_OBJECT, Category::no_entry},
    {dbus_domain, G_DBUS_ERROR_ACCESS_DENIED, Category::denied},
    {dbus_domain, G_DBUS_ERROR_AUTH_FAILED, Category::denied},
    {dbus_domain, G_DBUS_ERROR_UNKNOWN_METHOD, Category::no_store},
    {dbus_domain, G_DBUS_ERROR_NOT_SUPPORTED, Category::no_store},
    {io_domain, G_IO_ERROR_NOT_SUPPORTED, Category::no_store},
};

VaultError error_for(Category category, const GError* error) {
  switch (category) {
    case Category::no_entry: return VaultError::of(VaultErrorKind::missing);
    case Category::no_storage_access: return VaultError::of(VaultErrorKind::locked);
    case Category::denied: return VaultError::of(VaultErrorKind::denied);
    case Category::stored_data_bad: return VaultError::internal("stored secret is unreadable");
    case Category::entry_refused: return VaultError::internal("credential store refused the entry");
    case Category::no_store: return VaultError::unavailable("credential store unavailable");
    case Category::platform_failure: break;
  }
  std::string text;
  if (error != nullptr && error->message != nullptr && error->message[0] != '\0') {
    GError* copy = g_error_copy(error);
    g_dbus_error_strip_remote_error(copy);  // drops the "GDBus.Error:<name>: " prefix
    text = copy->message;
    g_error_free(copy);
  } else {
    text = "error code " + std::to_string(error != nullptr ? error->code : 0);
  }
  return VaultError::unavailable(take_chars(text, 120));
}

VaultError classify(const GError* error) {
  for (const auto& row : kErrorRows)
    if (g_error_matches(error, row.domain(), row.code)) return error_for(row.category, error);
  return error_for(Category::platform_failure, error);
}

VaultError classify(GErrorPtr& error) { return classify(error.get()); }

// --- one operation's connection to the service ---------------------------------

// A private main context for the operation's proxies, so their signal
// subscriptions never land on the application's main loop.
class OperationContext {
 public:
  OperationContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
  ~OperationContext() {
    g_main_context_pop_thread_default(context_);
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_unref(context_);
  }
  OperationContext(const OperationContext&) = delete;
  OperationContext& operator=(const OperationContext&) = delete;

 private:
  GMainContext* context_;
};

class BusConnection {
 public:
  static Result<BusConnection, VaultError> open(const std::string& bus_address) {
    GError* raw = nullptr;
    gchar* address = bus_address.empty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &raw)
                                         : g_strdup(bus_address.c_str());
    if (address == nullptr) {
      GErrorPtr error(raw);
      return fail(classify(error));
    }
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    GDBusConnection* connection = g_dbus_connection_new_for_address_sync(address, flags, nullptr, nullptr, &raw);
    g_free(address);
    if (connection == nullptr) {
      GErrorPtr error(raw);
      return fail(classify(error));
    }
    return BusConnection(connection);
  }

  BusConnection(BusConnection&& other) noexcept : connection_(std::exchange(other.connection_, nullptr)) {}
  BusConnection& operator=(BusConnection&&) = delete;
  ~BusConnection() {
    if (connection_ == nullptr) return;
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }

  GDBusConnection* get() const { return connection_; }

 private:
  explicit BusConnection(GDBusConnection* connection) : connection_(connection) {}
  GDBusConnection* connection_;
};

// libsecret's SecretService pins its proxy to the default session bus in its
// constructor. This subclass undoes that right after, so the proxy uses the
// connection it was constructed with: the bus address the vault was given.
struct BoundSecretService {
  SecretService parent;
};
struct BoundSecretServiceClass {
  SecretServiceClass parent_class;
};

GObjectClass* bound_service_parent_class = nullptr;

GObject* bound_service_constructor(GType type, guint count, GObjectConstructParam* params) {
  GObject* object = bound_service_parent_class->constructor(type, count, params);
  g_object_set(object, "g-bus-type", G_BUS_TYPE_NONE, nullptr);
  return object;
}

void bound_service_class_init(gpointer klass, gpointer) {
  bound_service_parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->constructor = bound_service_constructor;
}

GType bound_service_type() {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    const GType registered = g_type_register_static_simple(
        SECRET_TYPE_SERVICE, "StowraBoundSecretService", sizeof(BoundSecretServiceClass), bound_service_class_init,
        sizeof(BoundSecretService), nullptr, static_cast<GTypeFlags>(0));
    g_once_init_leave(&type, registered);
  }
  return static_cast<GType>(type);
}

Result<GObjectPtr<SecretService>, VaultError> open_service(GDBusConnection* connection) {
  GError* raw = nullptr;
  auto* service = static_cast<SecretService*>(g_initable_new(
      bound_service_type(), nullptr, &raw, "g-connection", connection, "flags", SECRET_SERVICE_OPEN_SESSION, nullptr));
  if (service == nullptr) {
    GErrorPtr error(raw);
    return fail(classify(error));
  }
  return GObjectPtr<SecretService>(service);
}

// The attributes that address one item: `service` and `account`, nothing else.
HashTablePtr item_attributes(const std::string& service, const std::string& account) {
  HashTablePtr table(g_hash_table_new(g_str_hash, g_str_equal));
  g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
  g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account.c_str()));
  return table;
}

bool usable_attribute(std::string_view text) {
  return !text.empty() && text.find('\0') == std::string_view::npos &&
         g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

Result<ItemList, VaultError> search(SecretService* service, const std::string& service_name,
                                    const std::string& account, bool load_secrets) {
  auto attributes = item_attributes(service_name, account);
  const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | (load_secrets ? SECRET_SEARCH_LOAD_SECRETS : 0));
  GError* raw = nullptr;
  ItemList items(secret_service_search_sync(service, nullptr, attributes.get(), flags, nullptr, &raw));
  if (raw != nullptr) {
    GErrorPtr error(raw);
    return fail(classify(error));
  }
  return items;
}

bool any_locked(GList* items) {
  for (GList* it = items; it != nullptr; it = it->next)
    if (secret_item_get_locked(SECRET_ITEM(it->data))) return true;
  return false;
}

// --- the back end ---------------------------------------------------------------

class SecretServiceBackend final : public CredentialBackend {
 public:
  explicit SecretServiceBackend(SecretServiceConfig config) : config_(std::move(config)) {}

  VaultStatus backend_status() override {
    std::lock_guard guard(health_lock_);
    return VaultStatus{BackendKind::secret_service, health_.state, true, health_.detail};
  }

  Result<std::optional<SecretString>, VaultError> read_secret(std::string_view name) override {
    auto outcome = run(name, [&](SecretService* service, const std::string& account)
                                -> Result<std::optional<SecretString>, VaultError> {
      auto items = search(service, config_.service, account, true);
      if (!items) return fail(items.error());
      GList* list = items->get();
      if (list == nullptr) return std::optional<SecretString>{};
      if (list->next != nullptr) return fail(error_for(Category::entry_refused, nullptr));
      auto* item = SECRET_ITEM(list->data);
      if (secret_item_get_locked(item)) return fail(VaultError::of(VaultErrorKind::locked));
      SecretValuePtr value(secret_item_get_secret(item));
      if (!value) return fail(error_for(Category::stored_data_bad, nullptr));
      gsize length = 0;
      const gchar* data = secret_value_get(value.get(), &length);
      SecretString secret;
      secret.mutable_value().reserve(length);
      secret.mutable_value().append(data, length);
      return std::optional<SecretString>{std::move(secret)};
    });
    // An item that vanished between the search and the read is simply not there.
    if (!outcome && outcome.error().kind == VaultErrorKind::missing)
      return record(Result<std::optional<SecretString>, VaultError>(std::optional<SecretString>{}));
    return record(std::move(outcome));
  }

  Result<Unit, VaultError> write_secret(std::string_view name, std::string_view secret) override {
    // The size refusal touches neither the keyring nor the health.
    if (secret.size() > kMaxSecretBytes) return fail(VaultError::of(VaultErrorKind::invalid));
    return record(run(name, [&](SecretService* service, const std::string& account) -> Result<Unit, VaultError> {
      auto items = search(service, config_.service, account, false);
      if (!items) return fail(items.error());
      GList* list = items->get();
      if (any_locked(list)) return fail(VaultError::of(VaultErrorKind::locked));
      if (list != nullptr && list->next != nullptr) return fail(error_for(Category::entry_refused, nullptr));
      SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()),
                                            "application/octet-stream"));
      GError* raw = nullptr;
      if (list != nullptr) {
        if (!secret_item_set_secret_sync(SECRET_ITEM(list->data), value.get(), nullptr, &raw)) {
          GErrorPtr error(raw);
          return fail(classify(error));
        }
        return Unit{};
      }
      GObjectPtr<SecretCollection> collection(
          secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
      if (raw != nullptr) {
        GErrorPtr error(raw);
        return fail(classify(error));
      }
      // No default collection, or a locked one: there is nowhere to write
      // without asking the user, which this back end never does.
      if (!collection || secret_collection_get_locked(collection.get()))
        return fail(VaultError::of(VaultErrorKind::locked));
      auto attributes = item_attributes(config_.service, account);
      const std::string label = config_.service + "/" + account;
      GObjectPtr<SecretItem> created(secret_item_create_sync(collection.get(), nullptr, attributes.get(),
                                                             label.c_str(), value.get(), SECRET_ITEM_CREATE_REPLACE,
                                                             nullptr, &raw));
      if (!created) {
        GErrorPtr error(raw);
        return fail(classify(error));
      }
      return Unit{};
    }));
  }

  Result<Unit, VaultError> delete_secret(std::string_view name) override {
    auto outcome = run(name, [&](SecretService* service, const std::string& account) -> Result<Unit, VaultError> {
      auto items = search(service, config_.service, account, false);
      if (!items) return fail(items.error());
      if (any_locked(items->get())) return fail(VaultError::of(VaultErrorKind::locked));
      for (GList* it = items->get(); it != nullptr; it = it->next) {
        GError* raw = nullptr;
        if (!secret_item_delete_sync(SECRET_ITEM(it->data), nullptr, &raw)) {
          GErrorPtr error(raw);
          VaultError failure = classify(error);
          if (failure.kind != VaultErrorKind::missing) return fail(std::move(failure));
        }
      }
      return Unit{};
    });
    // An item that vanished meanwhile counts as deleted.
    if (!outcome && outcome.error().kind == VaultErrorKind::missing) return record(Result<Unit, VaultError>(Unit{}));
    return record(std::move(outcome));
  }

 private:
  struct Health {
    BackendState state = BackendState::available;
    std::optional<std::string> detail;
  };

  // Opens the connection and the service for one operation and runs `body`.
  template <typename Body>
  auto run(std::string_view name, Body&& body) -> decltype(body(nullptr, std::string{})) {
    if (!usable_attribute(config_.service) || !usable_attribute(name))
      return fail(error_for(Category::entry_refused, nullptr));
    OperationContext context;
    auto connection = BusConnection::open(config_.bus_address);
    if (!connection) return fail(connection.error());
    auto service = open_service(connection->get());
    if (!service) return fail(service.error());
    return body(service->get(), std::string(name));
  }

  // Success and "not there" reset the health; the failures of the table below
  // move it; the others leave it where it was.
  template <typename T>
  Result<T, VaultError> record(Result<T, VaultError> outcome) {
    std::lock_guard guard(health_lock_);
    if (outcome) {
      health_ = Health{};
      return outcome;
    }
    const VaultError& error = outcome.error();
    switch (error.kind) {
      case VaultErrorKind::unavailable:
        health_ = Health{BackendState::unavailable, error.message};
        break;
      case VaultErrorKind::locked:
        health_ = Health{BackendState::locked, "credential store is locked"};
        break;
      case VaultErrorKind::denied:
        health_ = Health{BackendState::denied, "access to the credential store was denied"};
        break;
      case VaultErrorKind::missing:
      case VaultErrorKind::invalid:
      case VaultErrorKind::internal:
        break;
    }
    return outcome;
  }

  const SecretServiceConfig config_;
  std::mutex health_lock_;
  Health health_;
};

}  // namespace

std::shared_ptr<CredentialBackend> make_secret_service_backend(SecretServiceConfig config) {
  return std::make_shared<SecretServiceBackend>(std::move(config));
}

bool secret_service_answers(const std::string& bus_address) {
  OperationContext context;
  auto connection = BusConnection::open(bus_address);
  if (!connection) return false;
  auto call = [&](const char* method, GVariant* args, const char* reply_type) -> GVariant* {
    return g_dbus_connection_call_sync(connection->get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                       "org.freedesktop.DBus", method, args, G_VARIANT_TYPE(reply_type),
                                       G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  };
  if (GVariant* owned = call("NameHasOwner", g_variant_new("(s)", kSecretBusName), "(b)")) {
    gboolean has_owner = FALSE;
    g_variant_get(owned, "(b)", &has_owner);
    g_variant_unref(owned);
    if (has_owner) return true;
  }
  bool activatable = false;
  if (GVariant* names = call("ListActivatableNames", nullptr, "(as)")) {
    GVariantIter* iter = nullptr;
    const gchar* name = nullptr;
    g_variant_get(names, "(as)", &iter);
    while (g_variant_iter_loop(iter, "&s", &name))
      if (g_strcmp0(name, kSecretBusName) == 0) activatable = true;
    g_variant_iter_free(iter);
    g_variant_unref(names);
  }
  return activatable;
}

}  // namespace stowra::vault
