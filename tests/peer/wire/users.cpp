/*
 * Turns account specs into User records held in a map by name. loadFile passes lines to add, which
 * splits them and calls enrol; enrol derives the salt and verifier of salted accounts. find lends
 * pointers into the map.
 */
#include "wire/users.h"

#include <fstream>

#include "wire/crypto.h"
#include "wire/curve.h"

namespace peer {

Bytes saltedVerifier(const std::string& name, const std::string& password, const Bytes& salt) {
  const Curve& c = Curve::get();
  Bn x = bnFromBytes(saltedPasswordHash(name, password, salt));
  return c.encode(c.mulBase(x.get()).get());
}

void UserStore::enrol(const std::string& name, const std::string& password, Variant variant, Rng& rng) {
  User u;
  u.name = name;
  u.password = password;
  u.variant = variant;
  // Only salted accounts draw from rng, so with a seeded one the order of enrolment decides each
  // salt.
  if (variant == Variant::Salted) {
    u.salt = rng.bytes(16);
    u.verifier = saltedVerifier(name, password, u.salt);
  }
  // A repeated name replaces the earlier account.
  users_[name] = std::move(u);
}

bool UserStore::add(const std::string& spec, Rng& rng, std::string* why) {
  const size_t colon = spec.find(':');
  if (colon == std::string::npos || colon == 0) {
    if (why) *why = "user spec is not name:password[:plain|salted]: " + spec;
    return false;
  }
  const std::string name = spec.substr(0, colon);
  std::string password = spec.substr(colon + 1);
  Variant variant = Variant::Plain;
  // bob:a:b:salted gives password a:b, salted; in bob:a:b the tail b is no variant, so the
  // password stays a:b, plain.
  const size_t last = password.rfind(':');
  if (last != std::string::npos) {
    const std::string tail = password.substr(last + 1);
    if (tail == "plain" || tail == "salted") {
      variant = tail == "salted" ? Variant::Salted : Variant::Plain;
      password.resize(last);
    }
  }
  if (name.find('+') != std::string::npos) {
    if (why) *why = "a user name cannot contain '+': " + name;
    return false;
  }
  enrol(name, password, variant, rng);
  return true;
}

// Stops at the first bad line; accounts from earlier lines stay enrolled.
bool UserStore::loadFile(const std::string& path, Rng& rng, std::string* why) {
  std::ifstream in(path);
  if (!in) {
    if (why) *why = "cannot read users file " + path;
    return false;
  }
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // A CR left from a CRLF file would end up in the password or hide the variant.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::string err;
    if (!add(line, rng, &err)) {
      if (why) *why = path + ":" + std::to_string(number) + ": " + err;
      return false;
    }
  }
  return true;
}

// Map nodes do not move, so later enrolments leave the pointer valid; enrolling the same name
// changes the User behind it.
const User* UserStore::find(const std::string& name) const {
  auto it = users_.find(name);
  return it == users_.end() ? nullptr : &it->second;
}

}  // namespace peer
