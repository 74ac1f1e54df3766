// The accounts the test server accepts, each with the login variant the server uses for it.
#pragma once

#include <map>
#include <string>

#include "wire/bytes.h"
#include "wire/rng.h"

namespace peer {

enum class Variant { Plain, Salted };

struct User {
  std::string name;
  std::string password;  // kept for the plain variant, whose proof needs the NT hash
  Variant variant = Variant::Plain;
  Bytes salt;            // salted: 16 random bytes
  Bytes verifier;        // salted: 33-byte encoding of V = x G
};

class UserStore {
 public:
  // "name:password" or "name:password:plain|salted". The name ends at the first ':', a last
  // field ":plain" or ":salted" is the variant, everything between is the password.
  bool add(const std::string& spec, Rng& rng, std::string* why);
  // One spec a line; blank lines and lines starting with '#' are skipped.
  bool loadFile(const std::string& path, Rng& rng, std::string* why);
  void enrol(const std::string& name, const std::string& password, Variant variant, Rng& rng);
  const User* find(const std::string& name) const;
  bool empty() const { return users_.empty(); }
  size_t size() const { return users_.size(); }

 private:
  std::map<std::string, User> users_;
};

// x = SHA-256(salt, SHA-256(name ":" password)) read as a big-endian number, then V = x G.
Bytes saltedVerifier(const std::string& name, const std::string& password, const Bytes& salt);

}  // namespace peer
