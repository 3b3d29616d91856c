"""Independent reader of the viewer files for the tests.

Loads a .pvd collection with the XML parser of the standard library and every
.vtu file it lists with VTK's own unstructured-grid reader, and prints what
it finds as plain lines for the C++ test to compare:

    file <name> <timestep>
    points <n>            then one line "x y z" per point
    cells <m>             then one line "type id id ..." per cell
    array <where> <name> <components> <tuples>   then one line of values per tuple
    size <volume> <area> <smallest>   VTK's own measure of the cells: total
          volume, total area, smallest volume or area of a solid or surface cell
    end

Doubles are printed with repr(), which reads back to the same double.
Exit status 3 when the vtk module cannot be imported.
"""
import os
import sys
import xml.etree.ElementTree as ET

try:
    from vtkmodules.vtkIOXML import vtkXMLUnstructuredGridReader
    from vtkmodules.vtkFiltersVerdict import vtkCellSizeFilter
except ImportError:
    sys.exit(3)


def number(v):
    return repr(float(v)) if isinstance(v, float) else str(v)


def dump_arrays(where, data):
    for k in range(data.GetNumberOfArrays()):
        a = data.GetAbstractArray(k)
        nc, nt = a.GetNumberOfComponents(), a.GetNumberOfTuples()
        print("array", where, a.GetName().replace(" ", "_"), nc, nt)
        for t in range(nt):
            print(" ".join(number(a.GetVariantValue(t * nc + c).ToDouble()) for c in range(nc)))


def dump(path, timestep):
    reader = vtkXMLUnstructuredGridReader()
    reader.SetFileName(path)
    reader.Update()
    if reader.GetErrorCode() != 0:
        sys.exit(4)
    g = reader.GetOutput()
    print("file", os.path.basename(path), timestep)
    print("points", g.GetNumberOfPoints())
    for i in range(g.GetNumberOfPoints()):
        print(" ".join(repr(c) for c in g.GetPoint(i)))
    print("cells", g.GetNumberOfCells())
    for i in range(g.GetNumberOfCells()):
        ids = g.GetCell(i).GetPointIds()
        print(g.GetCellType(i), *[ids.GetId(k) for k in range(ids.GetNumberOfIds())])
    dump_arrays("point", g.GetPointData())
    dump_arrays("cell", g.GetCellData())
    dump_arrays("field", g.GetFieldData())
    sizes = vtkCellSizeFilter()
    sizes.SetInputConnection(reader.GetOutputPort())
    sizes.Update()
    cd = sizes.GetOutput().GetCellData()
    vol, area = cd.GetArray("Volume"), cd.GetArray("Area")
    measures = [vol.GetValue(i) if g.GetCell(i).GetCellDimension() == 3 else area.GetValue(i)
                for i in range(g.GetNumberOfCells()) if g.GetCell(i).GetCellDimension() >= 2]
    print("size", repr(sum(vol.GetValue(i) for i in range(vol.GetNumberOfTuples()))),
          repr(sum(area.GetValue(i) for i in range(area.GetNumberOfTuples()))),
          repr(min(measures)) if measures else "0.0")
    print("end")


def main():
    pvd = sys.argv[1]
    root = ET.parse(pvd).getroot()
    assert root.get("type") == "Collection"
    for ds in root.find("Collection").findall("DataSet"):
        dump(os.path.join(os.path.dirname(pvd), ds.get("file")), ds.get("timestep"))


main()
