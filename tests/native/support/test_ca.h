// test_ca.h: a certificate authority made in memory when a test runs, so no
// private key is ever committed. It signs server certificates for loopback
// test servers; clients under test trust only its certificate.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace stowra::testing {

struct ServerCredentials {
  std::string certificate_pem;  // the leaf certificate
  std::string private_key_pem;
};

class TestCertificateAuthority {
 public:
  explicit TestCertificateAuthority(const std::string& common_name = "Stowra Test CA");
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  // The CA certificate, for the client's test trust store.
  const std::string& certificate_pem() const { return certificate_pem_; }

  // A server certificate valid for the given names and IP addresses
  // (default: "localhost" and 127.0.0.1), signed by this authority.
  ServerCredentials issue_server(const std::vector<std::string>& dns_names = {"localhost"},
                                 const std::vector<std::string>& ip_addresses = {"127.0.0.1"}) const;

 private:
  struct Keys;
  std::unique_ptr<Keys> keys_;
  std::string certificate_pem_;
};

}  // namespace stowra::testing
