/*
 * Keeps an object and the database that holds it in agreement: the setters tell the database first
 * and store the new value afterwards, and an object outside a database just stores it.
 */
#include "core/DatabaseObject.h"

#include "core/GridDatabase.h"

namespace Vyn
{

bool isWallType(U8 typeNumber)
{
    return typeNumber == TypeNumber::Barrier || typeNumber == TypeNumber::PolyWall ||
           typeNumber == TypeNumber::WallItem || typeNumber == TypeNumber::WallEdge ||
           typeNumber == TypeNumber::WallSegment;
}

DatabaseObject::DatabaseObject(const DatabaseObject &other)
    : GeomObject(other), mExtent(other.mExtent), mExtentSet(other.mExtentSet),
      mObjectTypeNumber(other.mObjectTypeNumber)
{
}

void DatabaseObject::setExtent(const Rect &extent)
{
    // Runs before mExtent is overwritten, so the object still carries its old extent while the
    // database handles the new one.
    if (mDatabase) mDatabase->updateExtentInBuckets(this, extent);
    mExtent = extent;
    mExtentSet = true;
}

void DatabaseObject::setObjectTypeNumber(U8 typeNumber)
{
    if (mDatabase) mDatabase->updateTypeNumber(this, typeNumber);
    mObjectTypeNumber = typeNumber;
}

void DatabaseObject::addToDatabase(GridDatabase *database)
{
    if (isDatabasable()) database->addToDatabase(this);
}

void DatabaseObject::removeFromDatabase(bool deleteObject)
{
    if (mDatabase) mDatabase->removeFromDatabase(this, deleteObject);
}

} // namespace Vyn
