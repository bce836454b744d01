// An object that a GridDatabase can hold: its database, its extent (bounding
// rectangle in level units), its object type number and the stamp of the last
// query that returned it, plus the collision hooks that queries and
// line-of-sight tests ask for. While the object is in a database every change
// of its extent must go through setExtent, which keeps the buckets in step.
// The destructor does not touch the database: the owning class removes the
// object first (or the database removes everything at once).
#pragma once

#include "core/GeomObject.h"

namespace Vyn
{

class GridDatabase;

// Object type numbers the spatial database relies on. The object layer owns
// the full list (0 to 37) and uses these same values.
namespace TypeNumber
{
inline constexpr U8 Barrier = 0;
inline constexpr U8 Flag = 7;
inline constexpr U8 GoalZone = 15;
inline constexpr U8 PolyWall = 24;
inline constexpr U8 WallItem = 28;
inline constexpr U8 WallEdge = 29;
inline constexpr U8 WallSegment = 30;
inline constexpr U8 SpyBug = 32;
inline constexpr U8 Deleted = 36;
inline constexpr U8 Unknown = 37;
} // namespace TypeNumber

// Walls of every kind: Barrier, PolyWall, WallItem, WallEdge, WallSegment.
bool isWallType(U8 typeNumber);

class DatabaseObject : public GeomObject
{
  public:
    DatabaseObject() = default;
    // Copies the geometry (by kind), type number and extent; the copy is in
    // no database and has query stamp 0.
    DatabaseObject(const DatabaseObject &other);
    DatabaseObject &operator=(const DatabaseObject &) = delete;
    ~DatabaseObject() override = default;

    // Stores the extent; in a database, re-files the object's bucket entries
    // when one of its corner cells changes.
    void setExtent(const Rect &extent) override;

    // Collision hooks answered by concrete classes: null / false here.
    virtual const Vector<Point> *getCollisionPoly() const { return nullptr; }
    // stateIndex selects a moving object's state: 0 actual, 1 render.
    virtual bool getCollisionCircle(U32 stateIndex, Point &centre, F32 &radius) const { return false; }
    virtual bool isCollisionEnabled() const { return true; }
    // An object answering false is never added to a database.
    virtual bool isDatabasable() const { return true; }
    // A new copy owned by the caller, or null when the class cannot copy.
    virtual DatabaseObject *clone() const { return nullptr; }
    // The editor's selection flag, for GridDatabase::computeSelectionMinMax;
    // the object layer answers with its editor face.
    virtual bool isSelectedInEditor() const { return false; }

    void addToDatabase(GridDatabase *database);
    // With deleteObject the database deletes this object after removing it.
    void removeFromDatabase(bool deleteObject);
    bool isInDatabase() const { return mDatabase != nullptr; }
    GridDatabase *getDatabase() const { return mDatabase; }

    Rect getExtent() const { return mExtent; }
    bool isExtentSet() const { return mExtentSet; }

    U8 getObjectTypeNumber() const { return mObjectTypeNumber; }
    void setObjectTypeNumber(U8 typeNumber);
    bool isDeleted() const { return mObjectTypeNumber == TypeNumber::Deleted; }

  private:
    friend class GridDatabase;
    friend class GridIndex;

    U32 mQueryStamp = 0; // while in a database, its index holds the current one
    Rect mExtent;
    bool mExtentSet = false;
    GridDatabase *mDatabase = nullptr;
    U8 mObjectTypeNumber = TypeNumber::Unknown;
    U32 mGridSlot = 0;  // the database's index record, while in a database
    U32 mListIndex = 0; // position in the database's list of all objects
};

} // namespace Vyn
