// The opener's rows of the SNMP windows: "Snmp Profile", the eight SNMP table rows that
// have a window ("Snmp Interface", "Snmp Route", "Snmp Storage", "Snmp Wireless Station",
// "Snmp Registration Table Entry", "Snmp Wifi Station", "Snmp Wifi Registration Table
// Entry", "Snmp Queue") and "Mib Node".
#pragma once

void registerSnmpWindows();
