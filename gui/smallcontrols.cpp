// The separator, the banner text, the progress bar, the service ports and the listener
// joiner.
#include "gui/smallcontrols.h"
#include "gui/dc.h"
#include <algorithm>

// Separator.

Separator::Separator(IBase* parent, bool v) : vertical(v) {
  window = createCanvasWindow(parent, this, 0x50000000, 0, false, true);
}

Separator::~Separator() {}

// The line is 4 pixels thick whatever is offered and as long as the offer, a negative one counting
// as 0. A vertical line offered 30 by 200 answers 4 by 200.
Size Separator::getPreferredSize(int32_t width, int32_t height) {
  return vertical ? Size(4, std::max(height, 0)) : Size(std::max(width, 0), 4);
}

void Separator::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  // Declared after paintDC, the buffer is destroyed first, while the paint DC it was made from
  // still exists.
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  COLORREF face = GetSysColor(COLOR_BTNFACE);
  dc->fillRect(client, createSolidBrush(face));
  // One pixel of margin on each side leaves two of the 4 for the line: a vertical separator has
  // its light stroke at x = 1 and its dark one at x = 2, which gives the etched look.
  Rect r(client.left + 1, client.top + 1, client.right - 1, client.bottom - 1);
  Ptr<Pen> light(createPen(scaleColor(face, 110))), dark(createPen(scaleColor(face, 92)));
  if (vertical) {
    dc->selectPen(light);
    dc->drawLine(r.left, r.top, r.left, r.bottom);
    dc->selectPen(dark);
    dc->drawLine(r.left + 1, r.top, r.left + 1, r.bottom);
  } else {
    dc->selectPen(light);
    dc->drawLine(r.left, r.top, r.right, r.top);
    dc->selectPen(dark);
    dc->drawLine(r.left, r.top + 1, r.right, r.top + 1);
  }
}

bool Separator::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  return paintsAllOfItself(message, result, [this] { paint(); });
}

Separator* newSeparator(IBase* parent, bool vertical) { return new Separator(parent, vertical); }

// BannerText.

BannerText::BannerText(IBase* parent, const string& t) : text(t) {
  window = createCanvasWindow(parent, this, 0x50000000, 0, false, true);
}

BannerText::~BannerText() {}

// Measures the text in the font paint() uses, wrapped at 250, and keeps the result in textSize for
// paint(). With no window or DC the last measurement stands. The 10 and 6 added are margins, 5 at
// each side and 3 above and below: a text of 240 by 32 asks for at least 250 by 38.
Size BannerText::getPreferredSize(int32_t width, int32_t height) {
  if (window) {
    Ptr<DC> dc(newWindowDC(window));
    if (dc) {
      dc->selectFont(getDefaultGuiFont());
      textSize = dc->getWrappedTextSize(text, 250);
    }
  }
  return Size(std::max(width, textSize.width + 10), std::max(height, textSize.height + 6));
}

void BannerText::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect client = window->getClientRect();
  Ptr<DC> dc(newBufferDC(paintDC, client));
  if (!dc) return;
  dc->fillRect(client, createSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
  dc->selectFont(getDefaultGuiFont());
  dc->setBkMode(TRANSPARENT);
  dc->setTextColor(RGB(255, 255, 255));
  // Zero in both directions means no measurement has been kept yet, as when painting comes before
  // getPreferredSize(). The font must be selected by now, since the measurement depends on it.
  if (textSize.width == 0 && textSize.height == 0) textSize = dc->getWrappedTextSize(text, 250);
  Rect r(Point(client.left + 5, client.top + 3), textSize);
  // DT_WORDBREAK wraps the text within the measured rectangle, and DT_NOPREFIX shows an ampersand
  // as it is instead of underlining the next character.
  dc->drawText(r, text, DT_WORDBREAK | DT_NOPREFIX);
}

bool BannerText::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  return paintsAllOfItself(message, result, [this] { paint(); });
}

BannerText* newBannerText(IBase* parent, const string& text) { return new BannerText(parent, text); }

// ProgressBar.

ProgressBar::ProgressBar(IBase* parent, int32_t max) : enabled(true), maximum(max), value(0) {
  window = createCanvasWindow(parent, this, 0x50010000, 0, false, true);
}

ProgressBar::~ProgressBar() {}

// Answers the window for IID_WINDOW and null for other ids. No reference is added here.
void* ProgressBar::queryInterface(int id) { return id == IID_WINDOW ? window.get() : nullptr; }

// The pointer must lead to a readable int32_t. A value outside 0 to maximum is stored as given,
// and getValue() returns it so; barWidth() limits only what is drawn.
void ProgressBar::setValue(const void* v) {
  value = *(const int32_t*)v;
  if (window) window->invalidate(false);
}

void ProgressBar::getValue(void* out) { *(int32_t*)out = value; }

Size ProgressBar::getPreferredSize(int32_t width, int32_t) { return Size(std::max(width, 100), 20); }

int32_t ProgressBar::barWidth(int32_t width) const {
  // A maximum of 0 or below would divide by zero: nothing is filled then.
  if (value == 0 || maximum <= 0) return 0;
  // The product is taken in 64 bits because it can pass the int32_t range: 30,000,000 of
  // 40,000,000 at 100 pixels multiplies to 3,000,000,000 and gives 75. The division drops the
  // fraction, so 1 of 200 at 100 pixels fills nothing.
  int64_t w = (int64_t)value * width / maximum;
  // A value above the maximum fills the whole width and a negative one nothing: 300 of 200 at 100
  // pixels gives 150, cut to 100.
  return (int32_t)std::max<int64_t>(0, std::min<int64_t>(w, width));
}

void ProgressBar::paint() {
  Ptr<DC> paintDC(newPaintDC(window));
  if (!paintDC) return;
  Rect r = window->getClientRect();
  lastRect = r;
  Ptr<DC> dc(newBufferDC(paintDC, r));
  if (!dc) return;
  int32_t bar = barWidth(r.width());
  // The two rectangles meet at r.left + bar and cover the client area between them, so no separate
  // background fill is needed; with a bar of 0 the first is empty.
  dc->fillRect(Rect(r.left, r.top, r.left + bar, r.bottom), createSolidBrush(GetSysColor(COLOR_HIGHLIGHT)));
  dc->fillRect(Rect(r.left + bar, r.top, r.right, r.bottom), createSolidBrush(GetSysColor(COLOR_BTNFACE)));
  Ptr<Pen> shadow(createPen(GetSysColor(COLOR_BTNSHADOW))), light(createPen(GetSysColor(COLOR_BTNHIGHLIGHT)));
  dc->selectPen(shadow);
  // Shadow at the left and top with light at the right and bottom makes the bar look sunken. The
  // frame comes after the fills, which reach the edges and would cover it.
  dc->drawLine(r.left, r.bottom - 1, r.left, r.top);
  dc->lineTo(r.right - 1, r.top);
  dc->selectPen(light);
  dc->drawLine(r.right - 1, r.top, r.right - 1, r.bottom - 1);
  dc->lineTo(r.left - 1, r.bottom - 1);
}

bool ProgressBar::onMessage(uint32_t message, WPARAM, LPARAM, LRESULT* result) {
  return paintsAllOfItself(message, result, [this] { paint(); });
}

ProgressBar* newProgressBar(IBase* parent, int32_t maximum) { return new ProgressBar(parent, maximum); }

// Service ports.

namespace {
// Entries ascend by number, and the one with a null name closes the table, which is passed on
// without a count. Numbers are unique but names are not: 66 and 150 are both sql-net and 6665 to
// 6669 all ircu, so a name need not lead back to one port.
const MapEntry SERVICE_PORTS[] = {
    {1, "tcpmux"}, {5, "rje"}, {7, "echo"}, {9, "discard"}, {11, "systat"}, {13, "daytime"}, {15, "netstat"},
    {17, "qotd"}, {18, "rwp"}, {19, "chargen"}, {20, "ftp-data"}, {21, "ftp"}, {22, "ssh"}, {23, "telnet"},
    {25, "smtp"}, {29, "msg-icp"}, {31, "msg-auth"}, {33, "dsp"}, {37, "time"}, {38, "rap"}, {39, "rlp"},
    {40, "mc-ftp"}, {42, "name"}, {43, "nicname"}, {49, "tacacs"}, {50, "re-mail-ck"}, {53, "dns"}, {57, "mtp"},
    {59, "nfile"}, {63, "whois++"}, {66, "sql-net"}, {67, "bootps"}, {68, "bootpc"}, {69, "tftp"}, {70, "gopher"},
    {79, "finger"}, {80, "http"}, {87, "link"}, {88, "kerberos"}, {95, "supdup"}, {96, "dixie"}, {98, "linuxconf"},
    {101, "hostname"}, {102, "iso-tsap"}, {105, "csnet-ns"}, {106, "poppassd"}, {109, "pop2"}, {110, "pop3"},
    {111, "sunrpc"}, {113, "auth"}, {115, "sftp"}, {117, "uucp-path"}, {119, "nntp"}, {120, "cfdptkt"}, {123, "ntp"},
    {124, "secureid"}, {129, "pwdgen"}, {133, "statsrv"}, {135, "epmap"}, {137, "netbios-ns"}, {138, "netbios-dgm"},
    {139, "netbios-ssn"}, {150, "sql-net"}, {152, "bftp"}, {153, "sgmp"}, {161, "snmp"}, {175, "vmnet"},
    {177, "xdmcp"}, {178, "nextstep"}, {179, "bgp"}, {180, "slmail"}, {199, "smux"}, {210, "z39.50"}, {218, "mpp"},
    {220, "imap3"}, {259, "esro-gen"}, {311, "asip-webadmin"}, {350, "matip-type-a"}, {351, "matip-type-b"},
    {363, "rsvp-tunnel"}, {366, "odmr"}, {387, "aurp"}, {389, "ldap"}, {407, "timbuktu"}, {434, "mobileip"},
    {443, "https"}, {444, "snpp"}, {445, "smb"}, {458, "appleqtc"}, {468, "photuris"}, {500, "isakmp"},
    {512, "biff"}, {513, "rlogin"}, {514, "syslog"}, {515, "lpr"}, {517, "talk"}, {520, "rip"}, {521, "ripng"},
    {522, "uls"}, {531, "irc"}, {543, "klogin"}, {545, "appleqtcsrvr"}, {548, "afpovertcp"}, {554, "rtsp"},
    {563, "nntps"}, {575, "vemmi"}, {581, "bdp"}, {593, "ms-rpc"}, {608, "sift-uft"}, {626, "asia"}, {631, "ipp"},
    {635, "mountd"}, {636, "ldaps"}, {642, "esro-emsdp"}, {648, "rrp"}, {655, "tinc"}, {660, "mac-srvr-admin"},
    {666, "doom"}, {674, "acap"}, {687, "asipregistry"}, {700, "buddyphone"}, {705, "agentx"}, {901, "swat"},
    {993, "imaps"}, {995, "pop3s"}, {1062, "veracity"}, {1080, "socks"}, {1085, "webobjects"}, {1227, "dns2go"},
    {1352, "lotusnote"}, {1381, "apple-licman"}, {1417, "timbuktu-srv1"}, {1418, "timbuktu-srv2"},
    {1419, "timbuktu-srv3"}, {1420, "timbuktu-srv4"}, {1433, "ms-sql-s"}, {1434, "ms-sql-m"}, {1494, "ica"},
    {1503, "t.120"}, {1521, "oracle-sql"}, {1525, "prospero-np"}, {1526, "pdap-np"}, {1527, "tlisrv"},
    {1604, "icabrowser"}, {1680, "microcom-sbp"}, {1701, "l2tp"}, {1719, "h323gatestat"}, {1720, "h323hostcall"},
    {1723, "pptp"}, {1755, "ms-streaming"}, {1758, "tftp-mcast"}, {1812, "radius"}, {1813, "radius-acct"},
    {1818, "etftp"}, {1973, "dlsrap"}, {1985, "hsrp"}, {1999, "tcp-id-port"}, {2000, "btserv"}, {2001, "glimpse"},
    {2049, "nfs"}, {2064, "distributed-net"}, {2065, "dlsrpn"}, {2067, "dlswpn"}, {2106, "mzap"}, {2301, "cpq-wbem"},
    {2336, "appleugcontrol"}, {2427, "mgcp-gateway"}, {2504, "wlbs"}, {2535, "madcap"}, {2543, "reftek"},
    {2592, "netrek"}, {2628, "dict"}, {2727, "mgcp-callagent"}, {2998, "realsecure"}, {3000, "hbci"}, {3031, "eppc"},
    {3128, "squid"}, {3130, "icpv2"}, {3264, "ccmail"}, {3283, "net-assistant"}, {3288, "cops"},
    {3305, "odette-ftp"}, {3306, "mysql"}, {3389, "ms-wbt-server"}, {3986, "jandor"}, {3987, "jandor-tls"},
    {4000, "icq"}, {4321, "rwhois"}, {4333, "msql"}, {4827, "htcp"}, {5004, "avt-profile-1"},
    {5005, "avt-profile-2"}, {5010, "yahoo"}, {5060, "sip"}, {5190, "aol"}, {5423, "virtualuser"},
    {5500, "fcp-addr-srvr1"}, {5501, "fcp-addr-srvr2"}, {5502, "fcp-srvr-inst1"}, {5503, "fcp-srvr-inst2"},
    {5504, "fcp-cics-gw1"}, {5631, "pcanywheredata"}, {5632, "pcanywherestat"}, {5678, "discovery"}, {5800, "vnc-1"},
    {5900, "vnc-2"}, {6112, "dtspcd"}, {6665, "ircu"}, {6666, "ircu"}, {6667, "ircu"}, {6668, "ircu"},
    {6669, "ircu"}, {6699, "napster"}, {6970, "rtp"}, {7007, "msbd"}, {7070, "arcp"}, {7778, "unreal"},
    {8010, "wingate"}, {8080, "http-alt"}, {8291, "jandor"}, {8383, "imail-www"}, {8875, "napster-2"},
    {8888, "napster-3"}, {11371, "pgp5-key"}, {14237, "hotsync-1"}, {14238, "hotsync-2"}, {18888, "liquidaudio"},
    {21157, "activision"}, {26000, "quake"}, {27001, "quake-world"}, {27015, "half-life"}, {27960, "quake3"},
    {0, nullptr}};

// Hands each event to two listeners in turn.
class ListenerPair : public EventListener {
public:
  ListenerPair(EventListener* a, EventListener* b) : first(a), second(b) {}
  void onEvent(IEvent* event) override {
    // The local references keep both listeners alive through the calls: if a's handler drops the
    // last reference to this pair, the members go with it, but b can still be called.
    Ptr<EventListener> a(first), b(second);
    a->onEvent(event);
    b->onEvent(event);
  }

private:
  Ptr<EventListener> first, second;
};
}  // namespace

IEnum* getServicePortEnum() { return getArrayEnum(SERVICE_PORTS); }

// With both null the result is null. With one null no pair is made and the other listener itself
// comes back, so the result is not always a new object. Joins can be nested: the pair of a and b
// joined with c runs a, b, c in that order.
EventListener* joinListeners(EventListener* a, EventListener* b) {
  if (!a) return b;
  if (!b) return a;
  return new ListenerPair(a, b);
}
