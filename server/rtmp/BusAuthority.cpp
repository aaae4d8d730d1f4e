/*
 * Judges batches of bus publishes and deletes against the shared rule table, the rights items kept
 * on the bus and the current chair. Each record goes through an id check, the sender rule and the
 * kept right, and the first failure ends the batch with a reason. A publish works on a local copy
 * of the chair and writes it back after the last item passed, so a refused batch changes nothing.
 * The data control's holder is worked out afresh from the bus at each call; callers hand it in
 * through the Sender.
 */
#include "BusAuthority.h"

#include "BusSenderRules.h"
#include "ChairGrants.h"
#include "MeetingBus.h"

namespace {
constexpr std::string_view kChairmanChange = "ChairmanChange";

// An id may not pose as another item of the rule table: "LockRoom" kept under
// the name "ShowPage" would lock the room for anybody.
bool IdFitsName(const std::string& id, const std::string& name) {
  return id == name || FindBusRuleRow(id) == nullptr;
}
// False when the name has no row, when its row names no right, or when the sender came without a
// holdsRight function, which would throw if called empty.
bool HoldsRowRight(const std::string& name, const BusAuthority::Sender& sender) {
  const BusRuleRow* row = FindBusRuleRow(name);
  return row && !row->right.empty() && sender.holdsRight && sender.holdsRight(row->right);
}


// An item that needs a right (a vote's start and stop) counts from the
// chairman, or from a sender the kept right item grants it, read as the
// clients' rights table reads it: by role, and for the data control's holder
// by its speaker flag. While the chairman has not set the right, its defaults.
bool SenderHoldsRight(const std::string& name, const BusAuthority::Sender& sender, uint32_t chair,
                      const MeetingBus& bus) {
  // Names without a right row pass here and rest on the sender rule alone. Chair 0 means nobody,
  // so it must not match a sender whose id is 0.
  const BusRightRow* row = FindBusRightRow(name);
  if (!row || (chair != 0 && sender.id == chair)) return true;
  const auto kept = bus.Items().find(std::string(row->right));
  auto flag = [&](const char* key, bool fallback) {
    // The defaults count just while no right item is kept; a kept one whose body is no object
    // denies.
    if (kept == bus.Items().end()) return fallback;
    const AMFVariant& body = kept->second.item["body"];
    return body.Type() == VT_Object && body[key].AsBool();
  };
  bool allowed = sender.userType == 2 ? flag("bAuditAllow", row->audit) : flag("bGuestAllow", row->guest);
  // The speaker flag replaces the role's answer instead of adding to it, so holding the control
  // can also take a right away.
  if (sender.holdsControl) allowed = flag("bSpeakerAllow", row->speaker);
  return allowed;
}
}  // namespace

// One pass finds both candidates. With waiting requests from 5 (seq 7) and 9 (seq 4), 9 is first;
// a forced grant with status 1 for 5 then wins over both, whatever its seq.
uint32_t BusAuthority::DataControlHolder(const MeetingBus& bus) {
  constexpr std::string_view kPrefix = "RequestControl";
  uint32_t granted = 0, grantedSeq = 0, first = 0, firstSeq = 0;
  for (const auto& [id, kept] : bus.Items()) {
    const AMFVariant& item = kept.item;
    if (item["name"].AsString() != kPrefix) continue;
    const uint32_t owner = item["associatedUserID"].AsUInt();
    // One request per participant under the id its owner gives it.
    if (owner == 0 || id != RequestItemId(kPrefix, owner)) continue;
    const AMFVariant& body = item["body"];
    if (body.Type() != VT_Object) continue;
    const uint32_t seq = item["seq"].AsUInt();
    // A forced item with another status is neither a grant nor a waiting request.
    if (body["force"].AsBool()) {
      if (body["status"].AsInt() == 1 && (granted == 0 || seq > grantedSeq)) {
        granted = owner;
        grantedSeq = seq;
      }
    } else if (first == 0 || seq < firstSeq) {
      first = owner;
      firstSeq = seq;
    }
  }
  if (granted != 0) return granted;
  const auto mode = bus.Items().find("ChairmanMode");
  const bool chairmanRuns = mode != bus.Items().end() && mode->second.item["body"].AsBool();
  return chairmanRuns ? 0 : first;
}

bool BusAuthority::AcceptPublish(const std::vector<AMFVariant>& items, const Sender& sender, const MeetingBus& bus,
                                 std::string& why) {
  uint32_t chair = m_chairmanId;
  bool claimsGrant = false;
  for (const AMFVariant& item : items) {
    const std::string name = item["name"].AsString();
    const std::string id = MeetingBus::ItemId(item);
    auto kept = bus.Items().find(id);
    // A kept id cannot change its name, or an item could be replaced under the rule of a different
    // one.
    if (!IdFitsName(id, name) || (kept != bus.Items().end() && kept->second.item["name"].AsString() != name)) {
      why = "id " + id + " does not fit the name " + name;
      return false;
    }
    BusSenderContext context;
    context.senderID = sender.id;
    context.chairmanID = chair;
    context.associatedUserID = item["associatedUserID"].AsUInt();
    context.id = id;
    context.force = item["body"].Type() == VT_Object && item["body"]["force"].AsBool();
    context.onlyParticipant = sender.onlyParticipant;
    context.senderHoldsRight = HoldsRowRight(name, sender);
    context.senderHoldsControl = sender.holdsControl;
    // Claiming the chair for oneself needs a grant of the web session, or a vacant chair in a
    // meeting without a chair password.
    if (name == kChairmanChange && context.associatedUserID == sender.id && sender.id != chair) {
      const bool granted = m_grants && m_grants->Has(m_meetingId, sender.webSession);
      const bool open = chair == 0 && !(m_grants && m_grants->HasChairPassword(m_meetingId));
      context.selfClaimAllowed = granted || open;
      // A grant is marked for use just when the claim depended on it; on an open chair it stays
      // unspent.
      claimsGrant = claimsGrant || (granted && !open);
    }
    if (!MayPublishBusItem(name, context) || !SenderHoldsRight(name, sender, chair, bus)) {
      why = name + " from " + std::to_string(sender.id) + " breaks its sender rule";
      return false;
    }
    // Later items are judged by the new chair: after 5 hands over to 9, the next item of the batch
    // sees chairmanID 9.
    if (name == kChairmanChange) chair = context.associatedUserID;
  }
  // Taken after the loop, so a batch refused at a later item does not cost the grant. The flag can
  // be true only with m_grants set.
  if (claimsGrant) m_grants->Take(m_meetingId, sender.webSession);
  m_chairmanId = chair;
  return true;
}

bool BusAuthority::AcceptDelete(const std::vector<AMFVariant>& records, const Sender& sender, const MeetingBus& bus,
                                std::string& why) const {
  for (const AMFVariant& record : records) {
    const std::string id = MeetingBus::ItemId(record);
    auto kept = bus.Items().find(id);
    // The kept item decides, so a sender cannot pick a milder rule by writing another name or
    // owner into the delete record. An id that is not kept is judged by the record itself.
    const AMFVariant& judged = kept != bus.Items().end() ? kept->second.item : record;
    const std::string name = judged["name"].AsString();
    if (!IdFitsName(id, name)) {
      why = "id " + id + " does not fit the name " + name;
      return false;
    }
    BusSenderContext context;
    context.senderID = sender.id;
    context.chairmanID = m_chairmanId;
    context.associatedUserID = judged["associatedUserID"].AsUInt();
    context.id = id;
    context.onlyParticipant = sender.onlyParticipant;
    context.senderHoldsRight = HoldsRowRight(name, sender);
    context.senderHoldsControl = sender.holdsControl;
    if (!MayDeleteBusItem(name, context) || !SenderHoldsRight(name, sender, m_chairmanId, bus)) {
      why = "delete of " + name + " from " + std::to_string(sender.id) + " breaks its sender rule";
      return false;
    }
  }
  return true;
}
