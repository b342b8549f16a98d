#pragma once

#include <boost/json.hpp>

namespace fake_service {

class FakeService;

// Commands for the local service from a program that drives it (the end-to-end tests), one JSON
// object each, answered with one JSON object:
//   {"op":"script","method":"GET","path":"/regulations/x","status":404,"body":"{...}",
//    "kind":"noAnswer"|"close","times":1,"delayMs":0}              -> {"ok":true}
//     (a "body" text or a "json" value is the answer; with neither, the service's own answer
//     comes after the delay)
//   {"op":"clearScripts"}                                           -> {"ok":true}
//   {"op":"requests","method":"POST","path":"/folders/sync"}        -> {"ok":true,"count":n,
//                                                                       "bodies":[...]}
//   {"op":"clearRequests"}                                          -> {"ok":true}
//   {"op":"list","user":"demo","kind":"folders"}                    -> {"ok":true,"items":[...]}
//   {"op":"setList","user":"demo","kind":"folders","items":[...]}   -> {"ok":true}
//   {"op":"createAccount","user":"budi","email":"...","password":"...","fullname":"..."}
//                                                                   -> {"ok":true}
// A command that cannot be carried out answers {"ok":false,"error":"..."}.
boost::json::object runControl(FakeService& service, const boost::json::object& command);

} // namespace fake_service
