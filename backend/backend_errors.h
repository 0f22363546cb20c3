#pragma once
// Error codes of the backend's client requests, shared by the game's client
// and the local backend so both sides agree on the wire.
namespace Backend {

enum class BackendErrorCode : int {
  None = 0,
  InvalidParams = 1000,           // HTTP 400: a missing, malformed or out-of-range member
  AccountNotFound = 1001,         // HTTP 400: login without CreateAccount for an unknown account
  NotAuthenticated = 1002,        // HTTP 401: no, unknown or expired session ticket / entity token
  InvalidAuthCode = 1003,         // HTTP 401: platform sign-in code refused
  LinkedAccountAlreadyClaimed = 1004,  // HTTP 409: device linked to another account, no force
  TooManyKeys = 1005,             // HTTP 400: more than 10 keys in one data update
  RequestTooLarge = 1006,         // HTTP 413
  UnknownRequest = 1007,          // HTTP 404: no such client request
  UnknownFunction = 1008,         // HTTP 404: no such server function
  InternalError = 1009,           // HTTP 500
  NameNotAvailable = 1058,        // display name taken
  ProfaneDisplayName = 1234,      // display name refused by the word filter
  ItemNotFound = 1047,            // HTTP 400: no such catalog item or owned item instance
  InsufficientFunds = 1059,       // HTTP 400: the balance does not cover the price
  WrongPrice = 1060,              // HTTP 400: the stated price or currency is not the catalog's
  NoRemainingUses = 1061,         // HTTP 400: the item instance has no uses left to consume
  // Client side only (never sent by a server):
  NetworkError = 2,               // no answer: connection refused, reset or timed out
  BadReply = 3,                   // an answer that is not the expected JSON
};

}  // namespace Backend
