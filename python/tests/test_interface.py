"""The module's face: the type stub names exactly what the module has, with the
same parameters; everything public has a docstring; the package's example runs."""

import ast
import doctest
import inspect
import pathlib
import re

import pytest

import veldrim
from veldrim import _veldrim

STUB = pathlib.Path(veldrim.__file__).with_name("_veldrim.pyi")


def stub_tree():
    return ast.parse(STUB.read_text(encoding="utf-8"))


def stub_functions(body):
    return {node.name: node for node in body if isinstance(node, ast.FunctionDef)}


def stub_classes():
    return {node.name: node for node in stub_tree().body if isinstance(node, ast.ClassDef)}


def public(names):
    return {n for n in names if not n.startswith("_")}


def parameters_of_stub(function):
    args = function.args
    return [a.arg for a in args.posonlyargs + args.args + args.kwonlyargs if a.arg != "self"]


def parameters_of_module(function):
    """The parameters of a pybind11 function, from the signature its docstring opens with."""
    first = function.__doc__.split("\n", 1)[0]
    inside = first[first.index("(") + 1:first.rindex(") ->")]
    names = [part.split(":")[0].strip() for part in inside.split(",")]
    return [n for n in names if n not in ("self", "*", "")]


def test_the_stub_names_what_the_module_has():
    tree = stub_tree()
    stubbed = public(stub_functions(tree.body)) | public(stub_classes())
    stubbed -= {"Ending"}
    have = {name for name in public(dir(_veldrim))}
    assert stubbed == have
    assert set(veldrim.__all__) - {"__version__"} == have


@pytest.mark.parametrize("name", ["bound", "search", "search_many", "processors"])
def test_the_stub_gives_each_functions_parameters(name):
    stubbed = stub_functions(stub_tree().body)[name]
    assert parameters_of_stub(stubbed) == parameters_of_module(getattr(veldrim, name))


@pytest.mark.parametrize("name", ["Bound", "Progress", "Outcome", "Design", "Batch"])
def test_the_stub_gives_each_class_its_members(name):
    stub = stub_classes()[name]
    members = public(stub_functions(stub.body))
    for base in stub.bases:
        members |= public(stub_functions(stub_classes()[base.id].body))
    cls = getattr(veldrim, name)
    assert members == public(n for n in dir(cls) if n not in dir(object))
    for base in stub.bases:
        assert issubclass(cls, getattr(veldrim, base.id))


def test_everything_public_has_a_docstring():
    assert inspect.getdoc(veldrim) and inspect.getdoc(_veldrim)
    for name in veldrim.__all__:
        if name == "__version__":
            continue
        item = getattr(veldrim, name)
        assert inspect.getdoc(item), name
        if inspect.isclass(item):
            for member in public(dir(item)) - public(dir(object)):
                assert inspect.getdoc(getattr(item, member)), f"{name}.{member}"


def test_the_packages_example_runs():
    failed, tried = doctest.testmod(veldrim, verbose=False)
    assert tried > 0 and failed == 0


def test_the_version_is_the_librarys():
    assert re.fullmatch(r"\d+\.\d+\.\d+", veldrim.__version__)
