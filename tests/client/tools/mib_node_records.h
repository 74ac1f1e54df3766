// A piece of a MIB as the server's "Mib Node" records (list 53): nodes added under their
// parents, numbered from 1 in the order they are added, each parent listing its children.
// A node added without an access is not accessible when it has no type (a branch, a table,
// an entry) and read only when it has one.
#pragma once
#include "tests/client/client_test_util.h"
#include <string>
#include <vector>

namespace clienttest {

class MibNodeRecords {
public:
  struct Node {
    uint32_t id, parent, number, type, access;
    std::string name;
    std::vector<uint32_t> children, indexes, ranges, enumIds;
    std::vector<std::string> enumNames;
    uint32_t augments = 0xFFFFFFFFu;
    std::string description;
  };
  static constexpr uint32_t READ_ONLY = 18, NO_ACCESS = 21;

  std::vector<Node> nodes;

  // The new node's id.
  uint32_t add(const char* name, uint32_t parent, uint32_t number, uint32_t type = 0, uint32_t access = 0) {
    uint32_t id = (uint32_t)nodes.size() + 1;
    Node n;
    n.id = id;
    n.parent = parent;
    n.number = number;
    n.type = type;
    n.access = access ? access : type ? READ_ONLY : NO_ACCESS;
    n.name = name;
    nodes.push_back(n);
    if (parent) nodes[parent - 1].children.push_back(id);
    return id;
  }
  Node& operator[](uint32_t id) { return nodes[id - 1]; }

  std::vector<nv::message> records() const {
    std::vector<nv::message> out;
    for (const Node& n : nodes) {
      nv::message r = record(n.id, n.name.c_str());
      r.setU32(0x10AFC8, n.parent ? n.parent : 0xFFFFFFFFu);
      r.setU32Array(0x10AFC9, list(n.children));
      r.setU32(0x10AFCC, n.number);
      r.setU32(0x10AFCE, n.type);
      r.setU32(0x10AFCF, n.access);
      r.setU32Array(0x10AFD1, list(n.enumIds));
      vector<string> names;
      for (const std::string& s : n.enumNames) names.push_back(string(s.c_str()));
      r.setStringArray(0x10AFD2, names);
      r.setU32Array(0x10AFD3, list(n.ranges));
      r.setU32Array(0x10AFD4, list(n.indexes));
      r.setU32(0x10AFD5, n.augments);
      r.setString(0x10AFD9, string(n.description.c_str()));
      out.push_back(r);
    }
    return out;
  }

private:
  static vector<uint32_t> list(const std::vector<uint32_t>& v) { return vector<uint32_t>(v.data(), v.data() + v.size()); }
};

}  // namespace clienttest
